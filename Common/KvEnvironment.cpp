#include "Common/KvEnvironment.h"
#include "Common/KvSpyLogDB.h"

#include "foundation/KvIniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace {

IKvEnvironmentUi* gDefaultUi = nullptr;

const QString kVarName = QStringLiteral("VARNAME");
const QString kVarActionName = QStringLiteral("VARACTIONNAME");
const QString kVarFieldName = QStringLiteral("VARFIELDNAME");
const QString kVarValue = QStringLiteral("VARVALUE");
const QString kVarType = QStringLiteral("VAR_TYPE");
const QString kVarDefault = QStringLiteral("VARDEFAULTVALUE");
const QString kVarDetected = QStringLiteral("VARDETECTED");
const QString kActName = QStringLiteral("ACTNAME");
const QString kActType = QStringLiteral("ACTTYPE");
const QString kActFieldNames = QStringLiteral("ACTFIELDNAMES");
const QString kActFieldValues = QStringLiteral("ACTFIELDVALUES");
const QString kActRemark = QStringLiteral("ACTREMARK");
const QString kActValueList = QStringLiteral("ACTVALUELIST");
const QString kForceName = QStringLiteral("FORCE_VARNAME");
const QString kForceValue = QStringLiteral("FORCE_VARVALUE");

bool HasNamePart(const QString& fileName)
{
    return !QFileInfo(fileName).fileName().isEmpty();
}

// Opens a settings file for writing: nothing for a name without a name part; the file's
// read-only attribute is cleared first.
template <typename F>
void WriteSettings(const QString& fileName, F&& write)
{
    if (!HasNamePart(fileName))
        return;
    QFile f(fileName);
    if (f.exists())
        f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    TKvIniFile ini(fileName);
    write(&ini);
    ini.UpdateFile();
}

QString At(const QStringList& list, int i)
{
    return i < list.size() ? list.at(i) : QString();
}

// The argument of a prefixed action kind: the text after the prefix and one blank.
bool KindWithArgument(const QString& type, const QString& prefix, QString& argument)
{
    if (!type.startsWith(prefix))
        return false;
    argument = type.mid(prefix.size() + 1);
    return true;
}

bool IsSqlSafeBareValue(const QString& value)
{
    static const QRegularExpression number(QStringLiteral("^\\s*-?\\d+([.,]\\d+)?\\s*$"));
    static const QRegularExpression date(QStringLiteral("^\\s*\\d{1,2}\\.\\d{1,2}\\.\\d{4}\\s*$"));
    static const QRegularExpression quoted(QStringLiteral("^\\s*'([^']|'')*'\\s*$"));
    return number.match(value).hasMatch() || date.match(value).hasMatch() || quoted.match(value).hasMatch()
           || value.trimmed().compare(QStringLiteral("NULL"), Qt::CaseInsensitive) == 0;
}

} // namespace

void KvSetDefaultEnvironmentUi(IKvEnvironmentUi* ui)
{
    gDefaultUi = ui;
}

// ---- lists ----

TKvEnvVariable* TKvEnvVariables::VariableByName(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : Items(i);
}

int TKvEnvVariables::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->VarName == name)
            return int(i);
    return -1;
}

TKvEnvVariable* TKvEnvVariables::AddVariable(const QString& AVarName, const QString& AVarActionName,
                                             const QString& AVarFieldName, const QString& AVarValue,
                                             const QString& AVarType, const QString& AVarDefaultValue,
                                             bool AVarDetected)
{
    auto v = std::make_unique<TKvEnvVariable>();
    v->VarName = AVarName.isEmpty() ? QStringLiteral("%NEW_VAR_N_ ") + QString::number(Count() - 1) + QLatin1Char('%')
                                    : AVarName;
    v->VarActionName = AVarActionName;
    v->VarFieldName = AVarFieldName;
    v->VarValue = AVarValue;
    v->VarType = AVarType;
    v->VarDefaultValue = AVarDefaultValue;
    v->VarDetected = AVarDetected;
    FItems.push_back(std::move(v));
    return FItems.back().get();
}

void TKvEnvVariables::Move(int from, int to)
{
    auto item = std::move(FItems[size_t(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
}

TKvEnvAction* TKvEnvActions::ActionByName(const QString& name) const
{
    const int i = IndexOf(name);
    return i < 0 ? nullptr : Items(i);
}

int TKvEnvActions::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->ActName == name)
            return int(i);
    return -1;
}

TKvEnvAction* TKvEnvActions::AddAction(const QString& AActName, const QString& AActType,
                                       const QString& AActFieldNames, const QString& AActFieldValues,
                                       const QString& AActRemark, const QStringList* AActValueList)
{
    auto a = std::make_unique<TKvEnvAction>();
    a->ActName = AActName;
    a->ActType = AActType;
    a->ActFieldNames = AActFieldNames;
    a->ActFieldValues = AActFieldValues;
    a->ActRemark = AActRemark;
    if (AActValueList)
        a->ActValueList = *AActValueList;
    FItems.push_back(std::move(a));
    return FItems.back().get();
}

void TKvEnvActions::Move(int from, int to)
{
    auto item = std::move(FItems[size_t(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(item));
}

// ---- TKvEnvironment ----

TKvEnvironment::TKvEnvironment(QObject* owner)
    : QObject(owner)
{
}

TKvEnvironment::~TKvEnvironment() = default;

IKvEnvironmentUi* TKvEnvironment::Ui() const
{
    if (FUi)
        return FUi;
    return gDefaultUi ? gDefaultUi : KvEnvironmentDialogs();
}

QStringList TKvEnvironment::SystemOutActions()
{
    return {
        QStringLiteral("Путь к REMOTE    | OUTVARIABLE REMOTE_PATH  | VALUE |  | Путь к настройкам приложения"),
        QStringLiteral("Путь к LOG       | OUTVARIABLE LOG_PATH     | VALUE |  | Путь к лог - файлам"),
        QStringLiteral("Системная дата   | OUTVARIABLE SYS_DATE     | VALUE |  | Системная дата"),
        QStringLiteral("Системное время  | OUTVARIABLE SYS_TIME     | VALUE |  | Системное время"),
        QStringLiteral("Имя пользователя | OUTVARIABLE USERNAME     | VALUE |  | Имя пользователя"),
        QStringLiteral("Имя компьютера   | OUTVARIABLE COMPUTERNAME | VALUE |  | Имя компьютера"),
        QStringLiteral("Временная папка  | OUTVARIABLE TMPDIR       | VALUE |  | Путь к папке TMP Windows"),
        QStringLiteral("Версия ULVO      | OUTVARIABLE ULVOVERSION  | VALUE |  | Версия ULVO Platform"),
        QStringLiteral("Версия приложения| OUTVARIABLE APPVERSION   | VALUE |  | Версия настраиваемого приложения"),
    };
}

void TKvEnvironment::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    LoadFromIni(&ini, ASection);
}

void TKvEnvironment::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    const QStringList names = AIniFile->ReadStrings(ASection, kVarName);
    const QStringList actionNames = AIniFile->ReadStrings(ASection, kVarActionName);
    const QStringList fieldNames = AIniFile->ReadStrings(ASection, kVarFieldName);
    const QStringList types = AIniFile->ReadStrings(ASection, kVarType);
    const QStringList defaults = AIniFile->ReadStrings(ASection, kVarDefault);
    if (names.size() != actionNames.size() || names.size() != fieldNames.size() || names.size() != types.size())
        throw EKvEnvironmentError(QStringLiteral("Environment. Сбой. Не совпадает количество строк."));

    const QStringList actNames = AIniFile->ReadStrings(ASection, kActName);
    const QStringList actTypes = AIniFile->ReadStrings(ASection, kActType);
    const QStringList actFieldNames = AIniFile->ReadStrings(ASection, kActFieldNames);
    const QStringList actFieldValues = AIniFile->ReadStrings(ASection, kActFieldValues);
    const QStringList actRemarks = AIniFile->ReadStrings(ASection, kActRemark);

    FVariables.Clear();
    for (int i = 0; i < names.size(); ++i)
        FVariables.AddVariable(names.at(i), actionNames.at(i), fieldNames.at(i), QString(), types.at(i),
                               At(defaults, i), false);
    FActions.Clear();
    for (int i = 0; i < actNames.size(); ++i)
        FActions.AddAction(actNames.at(i), At(actTypes, i), At(actFieldNames, i), At(actFieldValues, i),
                           At(actRemarks, i));
}

void TKvEnvironment::SaveToFile(const QString& AFileName, const QString& ASection)
{
    WriteSettings(AFileName, [&](TKvIniFile* ini) { SaveToIni(ini, ASection); });
}

void TKvEnvironment::SaveToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    QStringList names, actionNames, fieldNames, values, types, defaults, detected;
    for (int i = 0; i < FVariables.Count(); ++i) {
        const TKvEnvVariable* v = FVariables.Items(i);
        names << v->VarName;
        actionNames << v->VarActionName;
        fieldNames << v->VarFieldName;
        values << v->VarValue;
        types << v->VarType;
        defaults << v->VarDefaultValue;
        detected << (v->VarDetected ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }
    QStringList actNames, actTypes, actFieldNames, actFieldValues, actRemarks;
    for (int i = 0; i < FActions.Count(); ++i) {
        const TKvEnvAction* a = FActions.Items(i);
        actNames << a->ActName;
        actTypes << a->ActType;
        actFieldNames << a->ActFieldNames;
        actFieldValues << a->ActFieldValues;
        actRemarks << a->ActRemark;
    }
    AIniFile->WriteStrings(ASection, kVarName, names);
    AIniFile->WriteStrings(ASection, kVarActionName, actionNames);
    AIniFile->WriteStrings(ASection, kVarFieldName, fieldNames);
    AIniFile->WriteStrings(ASection, kVarValue, values);
    AIniFile->WriteStrings(ASection, kVarType, types);
    AIniFile->WriteStrings(ASection, kVarDefault, defaults);
    AIniFile->WriteStrings(ASection, kVarDetected, detected);
    AIniFile->WriteStrings(ASection, kActName, actNames);
    AIniFile->WriteStrings(ASection, kActType, actTypes);
    AIniFile->WriteStrings(ASection, kActFieldNames, actFieldNames);
    AIniFile->WriteStrings(ASection, kActFieldValues, actFieldValues);
    AIniFile->WriteStrings(ASection, kActRemark, actRemarks);
}

void TKvEnvironment::LoadVariablesFromFile(const QString& AFileName, const QString& ASection, const QString& AVarType)
{
    TKvIniFile ini(AFileName);
    LoadVariablesFromIni(&ini, ASection, AVarType);
}

void TKvEnvironment::LoadVariablesFromIni(TKvIniFile* AIniFile, const QString& ASection, const QString& AVarType)
{
    const QStringList names = AIniFile->ReadStrings(ASection, kForceName);
    const QStringList values = AIniFile->ReadStrings(ASection, kForceValue);
    for (int i = 0; i < FVariables.Count(); ++i) {
        TKvEnvVariable* v = FVariables.Items(i);
        if (v->VarType != AVarType)
            continue;
        // The default, unless a store holds a value (the last line of the name wins); an empty
        // stored value keeps the default, and only a stored value counts as detected.
        v->VarValue = v->VarDefaultValue;
        for (int k = 0; k < names.size(); ++k)
            if (names.at(k) == v->VarName && !At(values, k).isEmpty()) {
                v->VarValue = At(values, k);
                v->VarDetected = true;
            }
    }
}

void TKvEnvironment::SaveVariablesToFile(const QString& AFileName, const QString& ASection, const QString& AVarType)
{
    WriteSettings(AFileName, [&](TKvIniFile* ini) { SaveVariablesToIni(ini, ASection, AVarType); });
}

void TKvEnvironment::SaveVariablesToIni(TKvIniFile* AIniFile, const QString& ASection, const QString& AVarType)
{
    QStringList names, values;
    for (int i = 0; i < FVariables.Count(); ++i) {
        const TKvEnvVariable* v = FVariables.Items(i);
        if (v->VarType != AVarType)
            continue;
        names << v->VarName;
        values << v->VarValue;
    }
    AIniFile->WriteStrings(ASection, kForceName, names);
    AIniFile->WriteStrings(ASection, kForceValue, values);
}

void TKvEnvironment::LoadActValuesFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    LoadActValuesFromIni(&ini, ASection);
}

void TKvEnvironment::LoadActValuesFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    const QStringList names = AIniFile->ReadStrings(ASection, kActName);
    const QStringList values = AIniFile->ReadStrings(ASection, kActFieldValues);
    for (int i = 0; i < FActions.Count(); ++i) {
        TKvEnvAction* a = FActions.Items(i);
        for (int k = 0; k < values.size() && k < names.size(); ++k)
            if (names.at(k) == a->ActName)
                a->ActFieldValues = values.at(k);
    }
}

void TKvEnvironment::SaveActValuesToFile(const QString& AFileName, const QString& ASection)
{
    WriteSettings(AFileName, [&](TKvIniFile* ini) { SaveActValuesToIni(ini, ASection); });
}

void TKvEnvironment::SaveActValuesToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    QStringList names, values;
    for (int i = 0; i < FActions.Count(); ++i) {
        names << FActions.Items(i)->ActName;
        values << FActions.Items(i)->ActFieldValues;
    }
    AIniFile->WriteStrings(ASection, kActName, names);
    AIniFile->WriteStrings(ASection, kActFieldValues, values);
}

void TKvEnvironment::LoadListsFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    LoadListsFromIni(&ini, ASection);
}

void TKvEnvironment::LoadListsFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    for (int i = 0; i < FActions.Count(); ++i)
        FActions.Items(i)->ActValueList.append(AIniFile->ReadStrings(ASection, kActValueList + QString::number(i)));
}

void TKvEnvironment::SaveListsToFile(const QString& AFileName, const QString& ASection)
{
    WriteSettings(AFileName, [&](TKvIniFile* ini) { SaveListsToIni(ini, ASection); });
}

void TKvEnvironment::SaveListsToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    for (int i = 0; i < FActions.Count(); ++i)
        AIniFile->WriteStrings(ASection, kActValueList + QString::number(i), FActions.Items(i)->ActValueList);
}

QString TKvEnvironment::GetVariableValue(const QString& AVarName)
{
    TKvEnvVariable* v = FVariables.VariableByName(AVarName);
    if (!v)
        throw EKvEnvironmentError(QStringLiteral("Переменная не найдена ") + AVarName);
    if (v->VarType == KvEnvVarType::Dynamic)
        CallVariable(AVarName);
    // The action may have replaced the variable list (an editor applying its grids); look again.
    v = FVariables.VariableByName(AVarName);
    return v ? v->VarValue : QString();
}

QString KvReplaceVariableMacros(const QString& AText, TKvEnvironment* AEnvironment, bool AAsk)
{
    QString text = AText;
    if (!AEnvironment)
        return text;
    const TKvEnvVariables& vars = AEnvironment->Variables();
    for (int i = 0; i < vars.Count(); ++i) {
        const QString name = vars.Items(i)->VarName;
        if (name.isEmpty())
            continue;
        const QString macro = QLatin1Char('[') + name + QLatin1Char(']');
        const int at = text.indexOf(macro);
        if (at < 0)
            continue;
        QString value;
        try {
            value = AAsk ? AEnvironment->GetVariableValue(name) : vars.Items(i)->VarValue;
        } catch (const std::exception&) {
            // Not logged: the user cancelled the variable's dialog or its query failed, which the
            // dialog has already shown; the macro stays in the text for the caller to see.
            continue;
        }
        text.replace(at, macro.size(), value);
    }
    return text;
}

bool TKvEnvironment::CallVariable(const QString& AVarName)
{
    TKvEnvVariable* v = FVariables.VariableByName(AVarName);
    if (!v)
        throw EKvEnvironmentError(QStringLiteral("Переменная не найдена ") + AVarName);
    TKvEnvAction* action = FActions.ActionByName(v->VarActionName);
    if (!action)
        throw EKvEnvironmentError(QStringLiteral("Действие не найдено ") + v->VarActionName);
    const bool restart = v->VarType == KvEnvVarType::Restart;
    // What a restart that does not take place gives back.
    QStringList values;
    for (int i = 0; i < FVariables.Count(); ++i)
        values << FVariables.Items(i)->VarValue;
    const QString actionValues = action->ActFieldValues;
    const bool ok = CallAction(action, v->VarValue);
    if (!ok)
        return false;
    ObtaineAllVarsByAction(action);
    if (restart && OnRestartApplication && !OnRestartApplication(this)) {
        for (int i = 0; i < FVariables.Count() && i < values.size(); ++i)
            FVariables.Items(i)->VarValue = values.at(i);
        action->ActFieldValues = actionValues;
        return false;
    }
    return true;
}

void TKvEnvironment::ObtaineAllVarsByAction(TKvEnvAction* AAction)
{
    const QStringList fields = AAction->ActFieldNames.split(QLatin1Char(';'));
    // One field takes the whole result (a typed text or a chosen value may hold "|" or blanks);
    // several split it as the pick joins them (quoted pieces whole), each piece trimmed.
    QStringList values = fields.size() > 1 ? KvSplitKeyText(AAction->ActFieldValues, QLatin1Char('|'), true)
                                           : QStringList{AAction->ActFieldValues};
    if (fields.size() > 1)
        for (QString& value : values)
            value = value.trimmed();
    for (int i = 0; i < FVariables.Count(); ++i) {
        TKvEnvVariable* v = FVariables.Items(i);
        if (v->VarActionName != AAction->ActName)
            continue;
        for (int k = 0; k < fields.size() && k < values.size(); ++k)
            if (fields.at(k).trimmed() == v->VarFieldName) {
                v->VarValue = values.at(k);
                v->VarDetected = true;
            }
    }
}

void TKvEnvironment::SetValueOfActionVariables(TKvEnvAction* AAction, const QString& AValue)
{
    for (int i = 0; i < FVariables.Count(); ++i)
        if (FVariables.Items(i)->VarActionName == AAction->ActName)
            FVariables.Items(i)->VarValue = AValue;
}

bool TKvEnvironment::CallAction(const QString& AActName, const QString& AFieldName, const QString& AValue)
{
    Q_UNUSED(AFieldName);
    TKvEnvAction* action = FActions.ActionByName(AActName);
    if (!action)
        throw EKvEnvironmentError(QStringLiteral("Действие не найдено ") + AActName);
    return CallAction(action, AValue);
}

bool TKvEnvironment::CallAction(TKvEnvAction* AAction, const QString& AValue)
{
    if (!AAction)
        return false;
    const QString type = AAction->ActType;
    QString argument;
    IKvEnvironmentUi* ui = Ui();
    auto needUi = [ui]() {
        if (!ui)
            throw EKvEnvironmentError(QStringLiteral("Диалоги окружения не подключены"));
        return ui;
    };

    if (type == QLatin1String("YESNO")) {
        AAction->ActFieldValues = needUi()->YesNo(AAction->ActName) ? QStringLiteral("Да") : QStringLiteral("Нет");
        SetValueOfActionVariables(AAction, AAction->ActFieldValues);
        return true;
    }
    if (type == QLatin1String("INPUTSTRING")) {
        QString value = AValue;
        if (!needUi()->InputString(QStringLiteral("Ввод строки"), AAction->ActName, value))
            return false;
        AAction->ActFieldValues = value;
        SetValueOfActionVariables(AAction, value);
        return true;
    }
    if (type == QLatin1String("INPUTFILENAME")) {
        QString value = AAction->ActFieldValues;
        if (!needUi()->InputFileName(value))
            return false;
        AAction->ActFieldValues = value;
        return true;
    }
    if (type == QLatin1String("INPUTDIRECTORY")) {
        QString value = AValue;
        if (!needUi()->InputDirectory(QStringLiteral("Выбор каталога"), value))
            return false;
        if (!value.endsWith(QLatin1Char('/')) && !value.endsWith(QLatin1Char('\\')))
            value += QLatin1Char('/');
        AAction->ActFieldValues = value;
        return true;
    }
    if (type == QLatin1String("INPUTDATE")) {
        QString value = AAction->ActFieldValues;
        if (!needUi()->InputDate(value))
            return false;
        AAction->ActFieldValues = value;
        return true;
    }
    if (type == QLatin1String("INPUTRANGEDLG")) {
        const QStringList parts = KvSplitKeyText(AAction->ActFieldValues, QLatin1Char('|'), true);
        QString begin = At(parts, 0);
        QString end = At(parts, 1);
        QString text;
        const bool ok = needUi()->InputRange(begin, end, text);
        if (!ok) {
            begin = At(parts, 0);
            end = At(parts, 1);
            text.clear();
        }
        // Plain dates and period texts stay as they were written; a text holding "|" goes in quotes.
        QStringList pieces;
        for (const QString& piece : {begin, end, text})
            pieces << (piece.isEmpty() ? piece : KvJoinKeyText({piece}, QLatin1Char('|')));
        AAction->ActFieldValues = pieces.join(QLatin1Char('|'));
        return ok;
    }
    if (type == QLatin1String("INPUTLIST")) {
        QStringList list = AAction->ActValueList;
        int index = list.isEmpty() ? -1 : 0;
        for (int i = 0; i < list.size(); ++i)
            if (list.at(i) == AAction->ActFieldValues)
                index = i;
        const bool wasFilled = !list.isEmpty();
        const auto result = needUi()->ChooseFromList(AAction->ActName, list, index, Options.testFlag(eoListEdit));
        if (result == IKvEnvironmentUi::lrChosen && index >= 0 && index < list.size()) {
            AAction->ActValueList = list;
            AAction->ActFieldValues = list.at(index);
            SetValueOfActionVariables(AAction, AAction->ActFieldValues);
            return true;
        }
        if (wasFilled && list.isEmpty() && ui->YesNo(QStringLiteral("Были удалены все стоки. Сохранить?")))
            AAction->ActValueList.clear();
        return false;
    }
    if (KindWithArgument(type, QStringLiteral("OUTVARIABLE"), argument)) {
        if (!OnCallVariable)
            return false;
        AAction->ActFieldValues = OnCallVariable(AAction, argument);
        return true;
    }
    if (KindWithArgument(type, QStringLiteral("HIDEWINDOW"), argument)
        || KindWithArgument(type, QStringLiteral("WINDOW"), argument)) {
        if (!OnCallWindow)
            return false;
        const bool hidden = type.startsWith(QLatin1String("HIDEWINDOW"));
        TAskWindowRec request;
        request.Window = argument;
        request.KeyFieldName = AAction->ActFieldNames;
        request.Value = AAction->ActFieldValues;
        request.Accepted = !hidden;
        const TAskWindowRec answer = OnCallWindow(request);
        if (answer.Accepted)
            AAction->ActFieldValues = answer.Value;
        return hidden || answer.Accepted;
    }
    if (KindWithArgument(type, QStringLiteral("GETENVVAR"), argument)) {
        AAction->ActFieldValues = qEnvironmentVariable(argument.toLocal8Bit().constData());
        return true;
    }
    return false;
}

QString TKvEnvironment::Expand(const QString& text, QStringList& stack, QHash<QString, QString>& cache, bool sql,
                              bool& stopped)
{
    QString out;
    int i = 0;
    // Where the SQL scan stands: code, a quoted literal, a quoted identifier or a comment (a quote
    // inside a comment or an identifier opens no literal).
    enum { InCode, InLiteral, InIdentifier, InLineComment, InBlockComment } where = InCode;
    int scanned = 0;
    auto copyUpTo = [&](int end) {
        for (int k = qMax(scanned, i); k < end; ++k) {
            const QChar c = text.at(k);
            const QChar next = k + 1 < text.size() ? text.at(k + 1) : QChar();
            switch (where) {
            case InCode:
                if (c == QLatin1Char('\''))
                    where = InLiteral;
                else if (c == QLatin1Char('"'))
                    where = InIdentifier;
                else if (c == QLatin1Char('-') && next == QLatin1Char('-'))
                    where = InLineComment, ++k;
                else if (c == QLatin1Char('/') && next == QLatin1Char('*'))
                    where = InBlockComment, ++k;
                break;
            case InLiteral:
                if (c == QLatin1Char('\''))
                    where = InCode; // a doubled quote closes and opens again
                break;
            case InIdentifier:
                if (c == QLatin1Char('"'))
                    where = InCode;
                break;
            case InLineComment:
                if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                    where = InCode;
                break;
            case InBlockComment:
                if (c == QLatin1Char('*') && next == QLatin1Char('/'))
                    where = InCode, ++k;
                break;
            }
            scanned = k + 1;
        }
        out += text.mid(i, end - i);
        i = end;
    };
    // The value put in for a variable's name at the text read so far.
    const auto valueOf = [&](const QString& name) {
        if (!cache.contains(name))
            cache.insert(name, GetVariableValue(name));
        QString value = cache.value(name);
        if (sql) {
            const auto refuse = [&name]() {
                return EKvEnvironmentError(
                    QStringLiteral("Значение переменной [%1] нельзя подставить в текст SQL: ожидается число, "
                                   "дата, NULL или строка в кавычках")
                        .arg(name));
            };
            if (where == InLiteral)
                value.replace(QLatin1Char('\''), QStringLiteral("''"));
            else if (where == InIdentifier) {
                if (value.contains(QLatin1Char('"')))
                    throw refuse();
            } else if (where == InLineComment) {
                if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
                    throw refuse();
            } else if (where == InBlockComment) {
                if (value.contains(QLatin1String("*/")))
                    throw refuse();
            } else if (!IsSqlSafeBareValue(value)) {
                throw refuse();
            } else {
                // "12,5" would be two values in SQL: a decimal comma is written as a point.
                static const QRegularExpression commaNumber(QStringLiteral("^(\\s*-?\\d+),(\\d+\\s*)$"));
                const QRegularExpressionMatch m = commaNumber.match(value);
                if (m.hasMatch())
                    value = m.captured(1) + QLatin1Char('.') + m.captured(2);
            }
        } else {
            stack.append(name);
            value = Expand(value, stack, cache, false, stopped);
            stack.removeLast();
        }
        return value;
    };
    // The name runs from the first "[" to the first "]" of the text not yet read; the first one that
    // names no variable (or a "[" without its "]" after it) ends the search for names.
    while (!stopped && i < text.size()) {
        const int open = text.indexOf(QLatin1Char('['), i);
        if (open < 0)
            break;
        const int close = text.indexOf(QLatin1Char(']'), i);
        if (close < open) {
            stopped = true;
            break;
        }
        const QString name = text.mid(open + 1, close - open - 1);
        if (FVariables.IndexOf(name) < 0 || stack.contains(name)) {
            // No variable of this name, or one whose value names it again (which would never end).
            stopped = true;
            break;
        }
        copyUpTo(open);
        out += valueOf(name);
        i = close + 1;
    }
    // Every variable replaced before the search ended is replaced wherever its name stands, after
    // that point too; any other bracketed name there stays as it is.
    if (stopped) {
        const QStringList replaced = cache.keys();
        for (int open = text.indexOf(QLatin1Char('['), i); open >= 0;
             open = text.indexOf(QLatin1Char('['), qMax(open + 1, i))) {
            for (const QString& name : replaced) {
                if (stack.contains(name) || text.mid(open + 1, name.size() + 1) != name + QLatin1Char(']'))
                    continue;
                copyUpTo(open);
                out += valueOf(name);
                i = open + int(name.size()) + 2;
                break;
            }
        }
    }
    out += text.mid(i);
    return out;
}

QString TKvEnvironment::ReplaceVariables(const QString& AText)
{
    QStringList stack;
    QHash<QString, QString> cache;
    bool stopped = false;
    return Expand(AText, stack, cache, false, stopped);
}

QString TKvEnvironment::ReplaceVariablesInSql(const QString& ASql)
{
    QStringList stack;
    QHash<QString, QString> cache;
    bool stopped = false;
    return Expand(ASql, stack, cache, true, stopped);
}

void TKvEnvironment::CopyInformationTo(TKvEnvironment* AAcceptor) const
{
    if (!AAcceptor || AAcceptor == this)
        return;
    AAcceptor->Caption = Caption;
    AAcceptor->FVariables.Clear();
    for (int i = 0; i < FVariables.Count(); ++i) {
        const TKvEnvVariable* v = FVariables.Items(i);
        *AAcceptor->FVariables.AddVariable(v->VarName, QString(), QString(), QString(), QString(), QString(), false) = *v;
    }
    AAcceptor->FActions.Clear();
    for (int i = 0; i < FActions.Count(); ++i) {
        const TKvEnvAction* a = FActions.Items(i);
        AAcceptor->FActions.AddAction(a->ActName, a->ActType, a->ActFieldNames, a->ActFieldValues, a->ActRemark,
                                      &a->ActValueList);
    }
    AAcceptor->FOutActions = FOutActions;
    AAcceptor->OnCallVariable = OnCallVariable;
    AAcceptor->OnCallWindow = OnCallWindow;
    AAcceptor->Options = Options;
    AAcceptor->FUi = FUi;
}
