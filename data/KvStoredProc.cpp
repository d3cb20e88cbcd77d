#include "data/KvStoredProc.h"

#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/DataSource.h"
#include "framework/db/Field.h"
#include "framework/db/LostConnection.h"
#include "framework/db/ado/AdoConnection.h"
#include "framework/db/ado/AdoDataSets.h"
#include "framework/db/bde/BdeDataSets.h"
#include "framework/db/bde/Database.h"
#include "framework/db/firebird/IBDataSets.h"
#include "framework/db/firebird/IBDatabase.h"
#include "framework/db/sql/SqlValues.h"

#include <QRegularExpression>

namespace {

const QString KeyName = QStringLiteral("STORED_PROC_NAME");
const QString KeyMode = QStringLiteral("STORED_PROC_ADO_BDE");
const QString KeyDatabase = QStringLiteral("STORED_PROC_DATABASE");
const QString KeyBegin = QStringLiteral("STORED_PROC_SCRIPTBEGIN");
const QString KeyEnd = QStringLiteral("STORED_PROC_SCRIPTEND");
const QString KeyParameters = QStringLiteral("STORED_PROC_PARAMETERS");
const QString DefaultBegin = QStringLiteral("EXECUTE PROCEDURE");
const QString DefaultEnd = QStringLiteral(";");

// The fourth letter of "подcтановки" is a Latin c: the text is kept as the users know it.
const QString SubstitutionError = QStringLiteral("Ошибка при подcтановки параметров хранимой процедуры");

void ErrorBox(const QString& text)
{
    Dialogs().MessageBox(Application()->Title(), text, mbOK, mtError);
}

bool IsBracketed(const QString& entry)
{
    return entry.contains(QLatin1Char('[')) && entry.contains(QLatin1Char(']'));
}

QString FieldNameOf(const QString& entry)
{
    QString name = entry;
    name.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    return name.trimmed();
}

bool IsTextLike(TFieldType t)
{
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftMemo || t == ftFmtMemo;
}

bool IsDateLike(TFieldType t)
{
    return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp;
}

QString Quoted(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// A field's value as a driver binds it: dates and times as dates and times, not day numbers.
QVariant BindValueOf(const TField* field)
{
    const QVariant v = field->Value();
    const int id = v.metaType().id();
    if (id == QMetaType::QDate || id == QMetaType::QTime || id == QMetaType::QDateTime || !IsDateLike(field->DataType()))
        return v;
    const double days = v.toDouble();
    switch (field->DataType()) {
    case ftDate: return SqlValues::ToQDate(days);
    case ftTime: return SqlValues::ToQTime(days);
    default: return SqlValues::ToQDateTime(days);
    }
}

// The statement without the terminator the script words may end with: the client interfaces
// take one statement without ";".
QString Executable(const QString& text)
{
    QString s = text.trimmed();
    while (s.endsWith(QLatin1Char(';')))
        s = s.left(s.size() - 1).trimmed();
    return s;
}

} // namespace

TKvStoredProc::TKvStoredProc(QObject* AOwner) : TComponent(AOwner)
{
    FStoredProc = new TQuery(this);
    FStoredProcADO = new TADOStoredProc(this);
    FADOConnection = new TADOConnection(this);
    FStoredProcADO->SetConnection(FADOConnection);
    FDatabase = new TDatabase(this);
}

TKvStoredProc::~TKvStoredProc()
{
    // The statement goes before the transaction whose handle it uses.
    delete FIBStoredProc;
    FIBStoredProc = nullptr;
}

void TKvStoredProc::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    const QString mode = AIniFile->ReadString(ASection, KeyMode, QStringLiteral("bde")).trimmed().toLower();
    FADO_BDE_Mode = mode == QLatin1String("ibx") ? abIBX : mode == QLatin1String("ado") ? abADO : abBDE;
    FStoredProcName = AIniFile->ReadString(ASection, KeyName, QString());
    AIniFile->ReadFillStrings(ASection, KeyParameters, &FParameters);
    if (FParameters.Count() == 1 && FParameters[0].isEmpty())
        FParameters.Clear();
    FDatabaseName = AIniFile->ReadString(ASection, KeyDatabase, QString());
    FScriptBegin = AIniFile->ReadString(ASection, KeyBegin, DefaultBegin);
    FScriptEnd = AIniFile->ReadString(ASection, KeyEnd, DefaultEnd);
    FDefined = false;
}

void TKvStoredProc::LoadFromFile(const QString& AFileName, const QString& ASecsionName)
{
    TKvIniFile ini(AFileName);
    LoadFromIni(&ini, ASecsionName);
}

TDataSet* TKvStoredProc::SourceDataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

QString TKvStoredProc::CallText(const QStringList& AArguments, const QString& ASeparator) const
{
    QString text = FScriptBegin + QLatin1Char(' ') + FStoredProcName;
    if (!AArguments.isEmpty())
        text += QLatin1Char('(') + AArguments.join(ASeparator) + QLatin1Char(')');
    return text + QLatin1Char(' ') + FScriptEnd;
}

QVariant TKvStoredProc::EntryValue(const QString& AEntry, bool AForIBX, QString* ADisplay) const
{
    const QString trimmed = AEntry.trimmed();
    TDataSet* ds = SourceDataSet();
    if (!IsBracketed(AEntry) || !ds) {
        if (trimmed.isEmpty()) {
            *ADisplay = QStringLiteral("NULL");
            return QVariant();
        }
        // IBX binds a fixed entry as text (the BDE call writes it into the statement).
        *ADisplay = Quoted(trimmed);
        return trimmed;
    }
    const QString name = FieldNameOf(AEntry);
    TField* field = ds->FindField(name);
    if (!field)
        throw EKvException(QStringLiteral("Не найдено поле: ") + name);
    const TFieldType type = field->DataType();
    if (AForIBX) {
        if (field->IsNull() || field->AsString().isEmpty()) {
            *ADisplay = QStringLiteral("NULL");
            return QVariant();
        }
        *ADisplay = Quoted(field->AsString());
        return BindValueOf(field);
    }
    if (IsTextLike(type)) {
        // A null text is passed as an empty string.
        *ADisplay = Quoted(field->IsNull() ? QString() : field->AsString());
        return field->IsNull() ? QStringLiteral("") : field->AsString();
    }
    if (field->IsNull()) {
        // An empty string is no date: null dates go as NULL.
        *ADisplay = QStringLiteral("NULL");
        return QVariant();
    }
    if (IsDateLike(type)) {
        *ADisplay = Quoted(field->AsString());
        return BindValueOf(field);
    }
    QString text = field->AsString();
    const int comma = text.indexOf(QLatin1Char(','));
    if (comma >= 0)
        text[comma] = QLatin1Char('.');
    *ADisplay = text;
    return BindValueOf(field);
}

bool TKvStoredProc::DefineParametersBDE()
{
    // A fixed entry is the configuration's own SQL (a literal, a number, an expression such as
    // CURRENT_DATE) and stands in the call as written, a blank one as NULL; a value of the record
    // is bound, so that no text a user typed becomes part of the statement.
    QStringList shown, marks;
    QVariantList values;
    TDataSet* ds = SourceDataSet();
    try {
        for (int i = 0; i < FParameters.Count(); ++i) {
            const QString& entry = FParameters[i];
            if (!IsBracketed(entry) || !ds) {
                const QString fixed = entry.trimmed().isEmpty() ? QStringLiteral("NULL") : entry;
                shown.append(fixed);
                marks.append(fixed);
                continue;
            }
            QString display;
            values.append(EntryValue(entry, false, &display));
            shown.append(display);
            marks.append(QStringLiteral("?"));
        }
    } catch (const std::exception& e) {
        throw EKvException(SubstitutionError + QLatin1Char('\r') + ExceptionMessage(e));
    }
    FDisplayText = CallText(shown, QStringLiteral(","));
    FStoredProc->SetParamCheck(true);
    FStoredProc->SetSQL(Executable(CallText(marks, QStringLiteral(","))));
    for (int i = 0; i < values.size() && i < FStoredProc->ParamCount(); ++i) {
        TParam& p = FStoredProc->Params().Items(i);
        if (values[i].isValid())
            p.SetValue(values[i]);
        else
            p.Clear();
    }
    return true;
}

TIBTransaction* TKvStoredProc::GetIBTransaction()
{
    if (!FIBTransaction)
        FIBTransaction = new TIBTransaction(this);
    return FIBTransaction;
}

TIBSQL* TKvStoredProc::GetIBStoredProc()
{
    if (!FIBStoredProc) {
        FIBStoredProc = new TIBSQL(this);
        if (FIBDatabase)
            FIBStoredProc->SetDatabase(FIBDatabase);
    }
    return FIBStoredProc;
}

void TKvStoredProc::SetIBDatabase(TIBDatabase* Value)
{
    if (FIBStoredProc && FIBStoredProc->Database() != Value) {
        // A statement belongs to one attachment and one transaction handle.
        delete FIBStoredProc;
        FIBStoredProc = nullptr;
    }
    FIBDatabase = Value;
    if (FIBStoredProc)
        FIBStoredProc->SetDatabase(Value);
}

void TKvStoredProc::PrepareSQLProcIBX()
{
    QStringList marks;
    for (int i = 0; i < FParameters.Count(); ++i)
        marks.append(QStringLiteral("?"));
    const QString text = CallText(marks, QStringLiteral(", "));
    TIBSQL* sql = GetIBStoredProc();
    FDisplayText = text;
    if (Executable(text) != sql->SQL().Text().trimmed() || !sql->Prepared()) {
        if (Executable(text) != sql->SQL().Text().trimmed())
            sql->SQL().SetText(Executable(text)); // drops the old statement, numbers the "?"
        sql->Prepare();
        ++FIBPrepareCount;
    }
}

bool TKvStoredProc::DefineParametersIBX()
{
    PrepareSQLProcIBX();
    TIBSQL* sql = GetIBStoredProc();
    try {
        for (int i = 0; i < FParameters.Count() && i < sql->Params().Count(); ++i) {
            QString display;
            const QVariant value = EntryValue(FParameters[i], true, &display);
            TParam& p = sql->Params().Items(i);
            if (value.isValid())
                p.SetValue(value);
            else
                p.Clear();
        }
    } catch (const std::exception& e) {
        throw EKvException(SubstitutionError + QLatin1Char('\r') + ExceptionMessage(e));
    }
    return true;
}

bool TKvStoredProc::DefineParametersADO()
{
    try {
        TParams& params = FStoredProcADO->Parameters();
        params.Clear();
        TDataSet* ds = SourceDataSet();
        static const QRegularExpression bracket(QStringLiteral("\\[([^\\[\\]]*)\\]"));
        for (int i = 0; i < FParameters.Count(); ++i) {
            QString entry = FParameters[i];
            if (IsBracketed(entry) && ds) {
                // Each bracketed name becomes the field's value; the value is bound, so it is
                // passed as it stands.
                QString out;
                int last = 0;
                auto it = bracket.globalMatch(entry);
                while (it.hasNext()) {
                    const QRegularExpressionMatch m = it.next();
                    const QString name = m.captured(1).trimmed();
                    TField* field = ds->FindField(name);
                    if (!field)
                        throw EKvException(QStringLiteral("Не найдено поле: ") + name);
                    out += entry.mid(last, m.capturedStart() - last) + field->AsString();
                    last = m.capturedEnd();
                }
                entry = out + entry.mid(last);
            }
            TParam& p = params.CreateParam(ftString, QStringLiteral("Param%1").arg(i));
            p.SetParamType(ptInput);
            p.SetAsString(entry);
        }
        FDefined = true;
        return true;
    } catch (const std::exception&) {
        FDefined = false;
        return false;
    }
}

void TKvStoredProc::SaveStoredParameters()
{
    FTemporaryParameters.Assign(FParameters);
}

void TKvStoredProc::RestoreStoredParameters()
{
    FParameters.Assign(FTemporaryParameters);
}

QString TKvStoredProc::GetSQLText() const
{
    switch (FADO_BDE_Mode) {
    case abADO:
        return FStoredProcADO->ProcedureName();
    case abIBX:
        return FIBStoredProc ? FDisplayText : QString();
    case abBDE:
        break;
    }
    return FDisplayText;
}

void TKvStoredProc::FillDebugParamValues(QStringList& AValues) const
{
    if (FADO_BDE_Mode != abIBX || !FIBStoredProc)
        return;
    TParams& params = FIBStoredProc->Params();
    for (int i = 0; i < params.Count(); ++i) {
        const TParam& p = params.Items(i);
        AValues.append(QStringLiteral("Param_%1: ").arg(i) + (p.IsNull() ? QStringLiteral("NULL") : Quoted(p.AsString())));
    }
}

bool TKvStoredProc::RunStoredProc()
{
    if (!FDataSource) {
        ErrorBox(QStringLiteral("Не определен источник данных."));
        return false;
    }
    if (!FDataSource->DataSet()) {
        ErrorBox(QStringLiteral("Не определен набор данных."));
        return false;
    }
    if (FStoredProcName.trimmed().isEmpty())
        throw EKvException(QStringLiteral("Не задана хранимая процедура."));
    if (FDatabaseName.trimmed().isEmpty()) {
        ErrorBox(FADO_BDE_Mode == abADO ? QStringLiteral("Не определена строка подключения.")
                                        : QStringLiteral("Не определено имя базы данных."));
        return false;
    }
    switch (FADO_BDE_Mode) {
    case abBDE:
        FStoredProc->SetDatabaseName(FDatabaseName);
        DefineParametersBDE();
        // The call finds the server restarted since the window last used it: its transaction went
        // with the old connection, and the call runs once more on the connection attached anew.
        KvRunWithReconnect([this] { FStoredProc->ExecSQL(); },
                           OnDBReconnect ? std::function<void()>([this] { OnDBReconnect(this, FDatabaseName); })
                                         : std::function<void()>(),
                           FDatabaseName);
        return true;

    case abIBX: {
        if (!FIBDatabase)
            throw EKvException(QStringLiteral("Не определено имя базы данных."));
        TIBTransaction* t = GetIBTransaction();
        // Ends after the error below is made: its parameters are read before the rollback.
        TTransactionGuard guard(*t, TTransactionGuard::gmTakeRunning);
        try {
            if (t->DefaultDatabase() != FIBDatabase) {
                // A new handle: the statement made on the old one goes first.
                delete FIBStoredProc;
                FIBStoredProc = nullptr;
                t->SetDefaultDatabase(FIBDatabase);
            }
            TIBSQL* sql = GetIBStoredProc();
            sql->SetDatabase(FIBDatabase);
            sql->SetTransaction(t);
            if (!t->InTransaction())
                t->StartTransaction();
            DefineParametersIBX();
            sql->ExecQuery();
            sql->Close();
            guard.Commit();
        } catch (const std::exception& e) {
            EKvException error = EKvException::CreateFromException(e);
            error.AddContext(QStringLiteral("Процедура: ") + FStoredProcName);
            error.AddContext(QStringLiteral("Параметры:"));
            QStringList lines;
            FillDebugParamValues(lines);
            for (const QString& line : lines)
                error.AddContext(line);
            throw error; // the guard rolls back; an error of the rollback is logged, not reported
        }
        return true;
    }

    case abADO:
        if (!DefineParametersADO())
            return false;
        if (FADOConnection->ConnectionString() != FDatabaseName) {
            FADOConnection->Close();
            FADOConnection->SetConnectionString(FDatabaseName);
        }
        FStoredProcADO->SetProcedureName(FStoredProcName);
        FStoredProcADO->ExecProc();
        return true;
    }
    return false;
}
