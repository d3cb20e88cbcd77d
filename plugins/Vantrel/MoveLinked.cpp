#include "plugins/Vantrel/MoveLinked.h"

#include "data/KvExtraLink.h"
#include "data/KvSqlMacros.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "framework/text/StringList.h"
#include "plugins/Vantrel/KvPHPMove.h"
#include "plugins/Vantrel/KvVantrelIniFile.h"
#include "plugins/Vantrel/Progress.h"
#include "plugins/contract/KvPluginContract.h"
#include "plugins/contract/KvPluginSql.h"

#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <cmath>

namespace {

// Raised to end the run after a failure that has been reported.
struct TStepFailed {};

QString CrLfLines(const QStringList& ALines)
{
    QString text;
    for (const QString& l : ALines)
        text += l + QStringLiteral("\r\n");
    return text;
}

} // namespace

TMoveLinked::TMoveLinked(QObject* AOwnerWindow, QObject* AObject, QObject* AParameters, TStringList* AErrors)
    : FOwnerWindow(AOwnerWindow), FObject(AObject), FParameters(AParameters), FErrors(AErrors)
{
}

TMoveLinked::~TMoveLinked()
{
    delete FProgress;
}

QString TMoveLinked::Description()
{
    return QStringLiteral("Процедура - 'MoveLinked'.\r"
                          "Предназначена для окон типа 'Grid', 'Cube', 'MasterDetail', 'Chart', 'Report'.\r"
                          "Импортирует связанные таблицы из удаленной базы данных или адаптера."
                          "Принимает в качестве параметра ClientDataSet (AObject).");
}

void TMoveLinked::Report(const QString& ACaption, const QString& AText)
{
    if (FProgress)
        FProgress->CloseProgress();
    KvPluginReport(FErrors, ACaption, AText);
}

bool TMoveLinked::CheckParameters()
{
    const QString caption = QStringLiteral("Ошибка инициализации параметров.");
    try {
        if (!FObject) {
            Report(caption, QStringLiteral("Не задан параметр AObject (class - TObject)"));
            return false;
        }
        if (!FParameters) {
            Report(caption, QStringLiteral("Не задан параметр AParameters (class - TValueListEditor)"));
            return false;
        }
        if (KvPluginClassName(FParameters) != QLatin1String("TValueListEditor")) {
            Report(caption, QStringLiteral("Неверный параметр: AParameters\rТребуется тип TValueListEditor\r"
                                           "Получен тип ")
                                + KvPluginClassName(FParameters));
            return false;
        }
        if (FOwnerWindow && KvPluginHasParentControl(FOwnerWindow)
            && !KvPluginIsFormClassName(KvPluginParentClassName(FOwnerWindow))) {
            Report(caption, QStringLiteral("Неверный параметр: AOwnerWindow\rТребуется тип TForm\rПолучен тип ")
                                + KvPluginParentClassName(FOwnerWindow));
            return false;
        }
        FFileName = KvPluginParameter(FParameters, QLatin1String(KvParamFileName));
        FSection = KvPluginParameter(FParameters, QLatin1String(KvParamSectionName));
        if (FFileName.isEmpty()) {
            FErrors->Add(QStringLiteral("Не задан файл конфигурации."));
            return false;
        }
        if (FSection.isEmpty()) {
            FErrors->Add(QStringLiteral("Не задано имя секции в файле конфигурации."));
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Report(caption, MaskSecrets(ExceptionMessage(e)));
        return false;
    }
}

void TMoveLinked::Progress(int APosition, int ATotal, const QString& AStatus, bool AHideAtEnd)
{
    try {
        if (!FProgress)
            return;
        Application()->ProcessMessages();
        if (!FProgress)
            return;
        const int percent = ATotal == 0 ? 0 : int(std::ceil(100.0 * APosition / ATotal));
        if (AHideAtEnd && percent >= 100) {
            FProgress->SetStatus(QStringLiteral("Подготовка к обработке данных..."));
            FProgress->SetTransfer(percent, false);
        } else {
            if (!AStatus.isEmpty())
                FProgress->SetStatus(AStatus);
            FProgress->SetTransfer(percent, true);
        }
    } catch (...) {
        // Only the progress display: the transfer goes on without it.
    }
}

void TMoveLinked::SetFormats(TKvIniFile& AIni, const QString& AStep, const QString& ASuffix)
{
    TFormats& f = FMove->Formats;
    auto first = [&](const QString& key, QChar& target) {
        const QString v = AIni.ReadString(AStep, key + ASuffix, QString());
        if (!v.isEmpty()) // an empty separator leaves the one in force
            target = v.at(0);
    };
    first(QStringLiteral("DATE_SEPARATOR"), f.PDateSeparator);
    f.PShortDateFormat = AIni.ReadString(AStep, QStringLiteral("DATE_FORMAT") + ASuffix, QString());
    first(QStringLiteral("TIME_SEPARATOR"), f.PTimeSeparator);
    f.PShortTimeFormat = AIni.ReadString(AStep, QStringLiteral("TIME_FORMAT") + ASuffix, QString());
    f.PLongTimeFormat = f.PShortTimeFormat;
    first(QStringLiteral("NUMBER_SEPARATOR"), f.PDecimalSeparator);
}

bool TMoveLinked::PrepareImport(TKvIniFile& AIni, const QString& AStep)
{
    const QString caption = QStringLiteral("Ошибка при подготовке импорта.");
    try {
        const QString keyField = AIni.ReadString(AStep, QStringLiteral("MASTER_KEY_FIELD"), QString());
        if (keyField.isEmpty()) {
            Report(caption, QStringLiteral("Не задано ключевое поле, в наборе данных, по которому происходит импорт."));
            return false;
        }
        qint64 key = -1;
        auto* data = qobject_cast<TDataSet*>(FObject);
        TField* field = data && data->Active() ? data->FindField(keyField) : nullptr;
        if (field) {
            bool ok = false;
            const qint64 v = field->IsNull() ? 0 : field->AsString().trimmed().toLongLong(&ok);
            key = ok ? v : -1;
        } else {
            const TModalResult answer = Dialogs().MessageBox(
                QString(),
                QStringLiteral("Не найдено ключевое поле, в наборе данных, по которому происходит импорт\rПродолжить?"),
                TMsgDlgButtons(mbYes) | mbNo, mtConfirmation);
            if (answer != mrYes) {
                Report(caption, QStringLiteral("Не найдено ключевое поле, в наборе данных, по которому происходит импорт."));
                return false;
            }
        }
        FMove->Host = AIni.ReadString(AStep, QStringLiteral("IMPORT_ADRRESS"), QString());
        FMove->ServerDatabase = AIni.ReadString(AStep, QStringLiteral("SERVER_DATABASE"), QString());
        SetFormats(AIni, AStep, QString());
        FMove->ReplacedSymbols = AIni.ReadStrings(AStep, QStringLiteral("REPLACED_SYMBOLS"));
        FMove->AdapterParameters = CrLfLines(AIni.ReadStrings(AStep, QStringLiteral("ADAPTER_PARAMETERS")));
        const QStringList relation = AIni.ReadStrings(AStep, QStringLiteral("EXCHANGE_FIELDS"));
        if (!relation.join(QString()).trimmed().isEmpty())
            FRelation = relation;
        QStringList query = AIni.ReadStrings(AStep, QStringLiteral("QUERY"));
        const QString keyText = QString::number(key);
        if (query.isEmpty()) {
            // The names and expressions come from the administrator's configuration and the key is
            // a whole number by now: the query is taken as written.
            query << QStringLiteral("SELECT");
            for (int i = 0; i < FRelation.size(); ++i) {
                const QString& line = FRelation[i];
                const int eq = line.indexOf(QLatin1Char('='));
                const QString server = eq < 0 ? line : line.left(eq);
                const QString local = eq < 0 ? QString() : line.mid(eq + 1);
                query << QStringLiteral("  ") + server + QStringLiteral(" AS ") + local
                             + (i + 1 < FRelation.size() ? QStringLiteral(",") : QString());
            }
            query << QStringLiteral("FROM")
                  << QStringLiteral("  ") + AIni.ReadString(AStep, QStringLiteral("IMPORT_TABLE"), QString())
                  << QStringLiteral("WHERE")
                  << QStringLiteral("  ") + AIni.ReadString(AStep, QStringLiteral("IMPORT_KEY_FIELD"), QString())
                         + QStringLiteral(" = ") + keyText;
        } else {
            for (QString& line : query)
                line.replace(QLatin1Char('$') + keyField, keyText);
        }
        FMove->Query = query;
        return true;
    } catch (const std::exception& e) {
        Report(QStringLiteral("Критическая ошибка при подготовке импорта."), MaskSecrets(ExceptionMessage(e)));
        return false;
    }
}

bool TMoveLinked::RunImport()
{
    FMove->OnXMLCreate = nullptr;
    FMove->ImportFieldsRelation = FRelation;
    try {
        // Filter values go into the query by the value rules of SQL text.
        const QStringList filter = FFilter;
        auto value = [&filter](const QString& AName, QString& AValue) {
            for (const QString& line : filter) {
                const int eq = line.indexOf(QLatin1Char('='));
                if (eq > 0 && line.left(eq) == AName) {
                    AValue = line.mid(eq + 1);
                    return true;
                }
            }
            return false;
        };
        // The host writes each value as SQL (a quoted literal, NULL, a number, a date): in the
        // code it goes as it stands, inside a literal as the text it stands for.
        QString sql = KvReplaceSqlMacros(CrLfLines(FMove->Query),
                                         [&](const QString& AName, TKvSqlContext AContext, QString& AValue, bool& AIsText) {
                                             AIsText = false;
                                             if (!value(AName, AValue))
                                                 return false;
                                             AValue = KvLinkSqlText(AValue, AContext);
                                             return true;
                                         });
        QStringList lines = sql.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        FMove->Query = lines;
        for (const QString& line : filter) {
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq > 0)
                FMove->AdapterParameters.replace(QLatin1Char('[') + line.left(eq) + QLatin1Char(']'),
                                                 KvLinkPlainText(line.mid(eq + 1)));
        }
    } catch (const std::exception& e) {
        Report(QStringLiteral("Ошибка импорта данных."), QStringLiteral("\r\r") + MaskSecrets(ExceptionMessage(e)));
        return false;
    }
    if (!FMove->Import()) {
        Report(QStringLiteral("Ошибка импорта данных."), FMove->ErrorName + QStringLiteral("\r\r") + FMove->ErrorText);
        return false;
    }
    return true;
}

bool TMoveLinked::PrepareExport(TKvIniFile& AIni, const QString& AStep)
{
    try {
        FMove->Host = AIni.ReadString(AStep, QStringLiteral("EXPORT_ADRRESS"), QString());
        bool ok = false;
        const int size = AIni.ReadString(AStep, QStringLiteral("RECORDS_COUNT_EXP"), QString()).trimmed().toInt(&ok);
        FMove->SetPackageSize(ok ? size : 0);
        FMove->ServerDatabase = AIni.ReadString(AStep, QStringLiteral("SERVER_DATABASE_EXP"), QString());
        FMove->ServerTable = AIni.ReadString(AStep, QStringLiteral("EXPORT_TABLE"), QString());
        SetFormats(AIni, AStep, QStringLiteral("_EXP"));
        FMove->ReplacedSymbols = AIni.ReadStrings(AStep, QStringLiteral("REPLACED_SYMBOLS"));
        return true;
    } catch (const std::exception& e) {
        Report(QStringLiteral("Критическая ошибка при подготовке экспорта."), MaskSecrets(ExceptionMessage(e)));
        return false;
    }
}

bool TMoveLinked::RunExport()
{
    FMove->OnXMLCreate = [this](int p, int t) { Progress(p, t, QString(), false); };
    if (!FMove->Export()) {
        Report(QStringLiteral("Ошибка экспорта данных."), FMove->ErrorName + QStringLiteral("\r\r") + FMove->ErrorText);
        return false;
    }
    return true;
}

void TMoveLinked::Run()
{
    if (!FErrors)
        return;
    if (!CheckParameters())
        return;
    try {
        FFilter = KvPluginParameter(FParameters, QLatin1String(KvParamInnerFilter))
                      .split(QRegularExpression(QStringLiteral("\r\n|\n|\r")), Qt::SkipEmptyParts);
        FMove = std::make_unique<TKvPHPMove>();
        FData = std::make_unique<TClientDataSet>();
        FMove->DeleteTempFiles = false;
        FMove->ServerDataSet = FData.get();
        FMove->LocalDataSet = FData.get();
        FMove->OnReceiveData = [this](int p, int t) {
            Progress(p, t, QStringLiteral("Получение данных с сервера (Esc - стоп)..."), true);
        };
        FMove->OnXMLConvert = [this](int p, int t) { Progress(p, t, QStringLiteral("Обработка данных..."), false); };
        TKvVantrelIniFile ini(FFileName);
        QStringList steps = ini.ReadStrings(FSection, QStringLiteral("STEPS"));
        steps.removeAll(QString());
        FProgress = new TFormProgress(qobject_cast<QWidget*>(FOwnerWindow));
        FProgress->OnStop = [this] {
            if (FMove)
                FMove->Abort();
        };
        FProgress->SetStatus(QStringLiteral("Ожидание ответа с сервера (Esc - стоп)..."));
        FProgress->SetStepCount(2 * steps.size());
        FProgress->ShowProgress();
        for (int i = 0; i < steps.size(); ++i) {
            FProgress->SetStep(2 * i + 1);
            Application()->ProcessMessages();
            if (!PrepareImport(ini, steps[i]) || !RunImport())
                break;
            FProgress->SetStep(2 * i + 2);
            if (!PrepareExport(ini, steps[i]) || !RunExport())
                break;
        }
    } catch (const std::exception& e) {
        Report(QStringLiteral("Критическая ошибка."), MaskSecrets(ExceptionMessage(e)));
    }
    if (FProgress)
        FProgress->CloseProgress();
}
