#include "plugins/inserting/InsertingExport.h"

#include "framework/core/Exception.h"
#include "framework/core/LongOperation.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"
#include "framework/db/sql/TransactionGuard.h"
#include "framework/text/StringList.h"
#include "plugins/contract/KvPluginContract.h"
#include "plugins/contract/KvPluginSql.h"
#include "plugins/inserting/FormProgress.h"
#include "plugins/inserting/InsertingIniFile.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>

#include <memory>

using namespace InsertingKeys;

namespace {

void CopyValue(TField* ASource, TField* ATarget)
{
    if (ASource->IsNull())
        ATarget->Clear();
    else if (IsStringType(ATarget->DataType()) || ATarget->DataType() == ftMemo)
        ATarget->SetAsString(ASource->AsString());
    else
        ATarget->SetValue(ASource->Value());
}

} // namespace

TInsertingExport::TInsertingExport(QObject* AOwnerWindow, TDataSet* ADataSet, QObject* AParameters,
                                   TStringList* AErrors)
    : FOwnerWindow(AOwnerWindow), FDataSet(ADataSet), FParameters(AParameters), FErrors(AErrors),
      FHolder(new QObject())
{
}

TInsertingExport::~TInsertingExport() { delete FHolder; }

bool TInsertingExport::ReadExportSettings(const QString& AFileName, const QString& ASection, TStringList* ASettings)
{
    if (AFileName.trimmed().isEmpty()) {
        KvPluginReport(FErrors, QStringLiteral("Ошибка загрузки параметров."), QStringLiteral("Файл не определен."));
        return false;
    }
    return KvPluginGuard(FErrors, QStringLiteral("Ошибка загрузки параметров."), [&] {
        TInsertingIniFile ini(AFileName);
        auto oneLine = [&](const QString& key) {
            QString text = ini.ReadStrings(ASection, key).join(QStringLiteral("\r\n"));
            return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        };
        ASettings->Add(ImpUserName + QLatin1Char('=') + ini.ReadString(ASection, ImpUserName, QString()));
        ASettings->Add(ImpPassword + QLatin1Char('=') + InsertingReadPassword(ini, ASection, ImpPassword));
        ASettings->Add(ImpAlias + QLatin1Char('=') + ini.ReadString(ASection, ImpAlias, QString()));
        ASettings->Add(ImpQuery + QLatin1Char('=') + oneLine(ImpQuery));
        ASettings->Add(ExpQueryBeforeInsert + QLatin1Char('=') + oneLine(ExpQueryBeforeInsert));
        ASettings->Add(ExpUserName + QLatin1Char('=') + ini.ReadString(ASection, ExpUserName, QString()));
        ASettings->Add(ExpPassword + QLatin1Char('=') + InsertingReadPassword(ini, ASection, ExpPassword));
        ASettings->Add(ExpAlias + QLatin1Char('=') + ini.ReadString(ASection, ExpAlias, QString()));
        ASettings->Add(ExpTableName + QLatin1Char('=') + ini.ReadString(ASection, ExpTableName, QString()));
    });
}

bool TInsertingExport::OpenDatabase(const QString& AAlias, const QString& ALogin, const QString& APassword,
                                    TDatabase*& ADatabase)
{
    // The same alias opened a moment before: its database serves again.
    for (QObject* child : FHolder->children())
        if (auto* db = qobject_cast<TDatabase*>(child))
            if (db->AliasName().compare(AAlias.trimmed(), Qt::CaseInsensitive) == 0 && db->Connected()) {
                ADatabase = db;
                return true;
            }
    return KvPluginGuard(FErrors, QStringLiteral("Ошибка соединения с базой данных (%1).").arg(AAlias), [&] {
        auto* db = new TDatabase(FHolder);
        db->SetAliasName(AAlias);
        db->Params().Add(QStringLiteral("USER NAME=") + ALogin);
        db->Params().Add(QStringLiteral("PASSWORD=") + APassword);
        db->Open();
        ADatabase = db;
    });
}

bool TInsertingExport::OpenSourceQuery(TQuery* AQuery, const QString& AAlias, const QString& AText)
{
    TKvBoundSql bound;
    const bool replaced = KvPluginGuard(FErrors, QStringLiteral("Ошибка при замене полей в запросе."), [&] {
        bound = KvBindSqlMacros(AText, KvChainLookup(KvFilterLookup(FFilter), KvFieldLookup(FDataSet)));
    });
    if (!replaced)
        return false;
    return KvPluginGuard(FErrors, QStringLiteral("Ошибка импорта данных (%1).").arg(AAlias), [&] {
        KvApplyBoundSql(AQuery, bound);
        AQuery->Open();
    });
}

QStringList TInsertingExport::SplitStatements(const QString& AText)
{
    QStringList pieces;
    QString rest = AText;
    while (true) {
        const int semi = rest.indexOf(QLatin1Char(';'));
        const QString piece = (semi < 0 ? rest : rest.left(semi)).trimmed();
        if (piece.isEmpty())
            break;
        pieces << piece;
        if (semi < 0)
            break;
        rest = rest.mid(semi + 1);
    }
    return pieces;
}

bool TInsertingExport::ExportRows(TQuery* AQuery, const QString& ASourceAlias, const QStringList& ARelation,
                                  const QString& AStatements, const QString& ATableName, const QString& ATargetAlias)
{
    const QString caption = QStringLiteral("Ошибка экспорта данных (%1).").arg(ATargetAlias);
    TDatabase* target = nullptr;
    for (QObject* child : FHolder->children())
        if (auto* db = qobject_cast<TDatabase*>(child))
            if (db->AliasName().compare(ATargetAlias.trimmed(), Qt::CaseInsensitive) == 0)
                target = db;
    bool stopped = false;
    const bool ok = KvPluginGuard(FErrors, caption, [&] {
        if (!target)
            throw EKvException(QStringLiteral("Нет соединения с базой данных (%1).").arg(ATargetAlias));
        if (ATableName.trimmed().isEmpty())
            throw EKvException(QStringLiteral("Не задано имя таблицы вставки."));
        KvPluginCheckIdentifier(ATableName, QStringLiteral("таблицы вставки"));
        // Every source row is read before the target changes (source and target may be one base).
        AQuery->Last();
        const int count = AQuery->RecordCount();
        AQuery->First();

        TLongOperation operation(FOwnerWindow, QStringLiteral("Экспорт данных"));
        TTransactionGuard transaction(*target);
        const QStringList statements = SplitStatements(AStatements);
        for (const QString& statement : statements) {
            try {
                auto* q = new TQuery(FHolder);
                q->SetDatabase(target);
                KvApplyBoundSql(q, KvBindSqlMacros(statement, KvChainLookup(KvFilterLookup(FFilter),
                                                                            KvFieldLookup(FDataSet))));
                q->ExecSQL();
                delete q;
            } catch (const std::exception& e) {
                throw EKvException(QStringLiteral("Ошибка при выполнении запроса перед вставкой.\r\r")
                                   + MaskSecrets(ExceptionMessage(e)));
            }
        }

        auto* table = new TTable(FHolder);
        table->SetDatabase(target);
        table->SetTableName(ATableName.trimmed());
        table->Open();

        // The pairs (source field, target field) of the copy.
        QList<QPair<TField*, TField*>> pairs;
        if (!ARelation.isEmpty()) {
            for (const QString& line : ARelation) {
                const int eq = line.indexOf(QLatin1Char('='));
                const QString from = (eq < 0 ? line : line.left(eq)).trimmed();
                const QString to = (eq < 0 ? QString() : line.mid(eq + 1)).trimmed();
                TField* src = AQuery->FindField(from);
                if (!src)
                    throw EKvException(QStringLiteral("Поле '%1' не найдено в таблице-источнике.").arg(from));
                TField* dst = table->FindField(to);
                if (!dst)
                    throw EKvException(QStringLiteral("Поле '%1' не найдено в таблице-приемнике.").arg(to));
                pairs.append(qMakePair(src, dst));
            }
        } else {
            for (int i = 0; i < AQuery->FieldCount(); ++i) {
                TField* src = AQuery->Fields(i);
                TField* dst = table->FindField(src->FieldName());
                if (!dst)
                    throw EKvException(
                        QStringLiteral("Поле '%1' не найдено в таблице-приемнике.").arg(src->FieldName()));
                pairs.append(qMakePair(src, dst));
            }
        }

        QPointer<TFormProgress> progress = new TFormProgress(&operation);
        std::unique_ptr<TFormProgress> progressOwner(progress.data());
        progress->SetAliases(ASourceAlias, ATargetAlias);
        progress->SetRowCount(count);
        progress->show();
        QApplication::processEvents();
        try {
            int row = 0;
            while (!AQuery->Eof()) {
                ++row;
                progress->SetRow(row);
                operation.Step(row, count);
                table->Append();
                for (const auto& pair : pairs)
                    CopyValue(pair.first, pair.second);
                table->Post();
                AQuery->Next();
            }
        } catch (const EOperationInterrupted&) {
            if (table->State() == dsInsert)
                table->Cancel();
            stopped = true;
            return; // the guard rolls the transaction back
        }
        transaction.Commit();
    });
    if (ok && stopped) {
        KvPluginReport(FErrors, QStringLiteral("Экспорт данных прерван."),
                       QStringLiteral("Таблица %1 (%2) не изменена.").arg(ATableName.trimmed(), ATargetAlias));
        return false;
    }
    return ok;
}

void TInsertingExport::Run()
{
    KvPluginGuard(FErrors, QStringLiteral("Критическая ошибка при обработке экспорта."), [&] {
        TStringList settings;
        if (!ReadExportSettings(KvPluginParameter(FParameters, QLatin1String(KvParamFileName)),
                                KvPluginParameter(FParameters, QLatin1String(KvParamSectionName)), &settings))
            return;
        TDatabase* source = nullptr;
        TDatabase* target = nullptr;
        const QString sourceAlias = settings.Values(ImpAlias);
        const QString targetAlias = settings.Values(ExpAlias);
        if (!OpenDatabase(sourceAlias, settings.Values(ImpUserName), settings.Values(ImpPassword), source))
            return;
        if (!OpenDatabase(targetAlias, settings.Values(ExpUserName), settings.Values(ExpPassword), target))
            return;
        FFilter = KvPluginParameter(FParameters, QLatin1String(KvParamInnerFilter))
                      .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
        auto* query = new TQuery(FHolder);
        query->SetDatabase(source);
        if (!OpenSourceQuery(query, sourceAlias, settings.Values(ImpQuery)))
            return;
        QStringList relation;
        {
            TInsertingIniFile ini(KvPluginParameter(FParameters, QLatin1String(KvParamFileName)));
            for (const QString& line :
                 ini.ReadStrings(KvPluginParameter(FParameters, QLatin1String(KvParamSectionName)), ExpFieldsRelation))
                if (!line.trimmed().isEmpty())
                    relation << line;
        }
        ExportRows(query, sourceAlias, relation, settings.Values(ExpQueryBeforeInsert), settings.Values(ExpTableName),
                   targetAlias);
    });
}
