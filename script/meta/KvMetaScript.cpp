// The configured scripts: store, macro substitution and runs.
#include "script/meta/KvMetaScript.h"

#include "foundation/controls/ErrorWindow.h"
#include "foundation/controls/KvDataInput.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/core/DialogService.h"
#include "framework/core/MarkedText.h"
#include "framework/db/DataSet.h"
#include "framework/db/Field.h"
#include "framework/text/Cp1251.h"
#include "data/KvExtraLink.h"
#include "data/KvSqlMacros.h"
#include "framework/db/FieldDefs.h"
#include "script/KvScriptCalc.h"
#include "script/KvScriptFunc.h"
#include "script/meta/KvScriptFuncExt.h"

#include <QRegularExpression>

const QString LANG_NAME[2] = {QStringLiteral("Паскаль"), QStringLiteral("SQL")};

namespace {

// A value's lone carriage return and line feed while an SQL tab is made a script's constant.
constexpr QChar kLoneReturn{0x03};
constexpr QChar kLoneFeed{0x04};

bool sameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

void show(const QString& text) { Dialogs().ShowMessage(text); }

// Steps 1 to 4 of every name check; gives -1 to go on, else the answer.
int commonNameCheck(const QString& AOldName, const QString& ANewName, bool duplicate, const QString& duplicateMessage)
{
    if (ANewName.trimmed().isEmpty()) {
        show(QStringLiteral("Имя не задано."));
        return 0;
    }
    if (AOldName == ANewName)
        return 0;
    if (sameText(AOldName, ANewName))
        return 1;
    if (duplicate) {
        show(duplicateMessage);
        return 0;
    }
    return -1;
}

// A valid component name: letters, digits, underscore, not starting with a digit.
bool validComponentName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

// Every occurrence of what, case ignored, replaced by with.
QString replaceNoCase(const QString& text, const QString& what, const QString& with)
{
    if (what.isEmpty())
        return text;
    QString r = text;
    return r.replace(what, with, Qt::CaseInsensitive);
}

QString bracket(const QString& name) { return QLatin1Char('[') + name + QLatin1Char(']'); }

TKvScriptEditorCall& editorCall()
{
    static TKvScriptEditorCall call;
    return call;
}

} // namespace


// ---------------------------------------------------------------------------------------------
// Tabs.

TSQLTab* TScript::GetTabByName(const QString& AName) const
{
    for (const auto& t : FTabList)
        if (sameText(t->Name(), AName))
            return t.get();
    return nullptr;
}

bool TScript::CheckTabName(const QString& AOldName, const QString& ANewName) const
{
    int r = commonNameCheck(AOldName, ANewName, GetTabByName(ANewName.trimmed()) != nullptr,
                            QStringLiteral("Закладка с именем '%1' уже существует.").arg(ANewName));
    return r != 0;
}

TSQLTab* TScript::AddTab(const QString& AName)
{
    if (!CheckTabName(QString(), AName))
        return nullptr;
    FTabList.push_back(std::make_unique<TSQLTab>(AName));
    return FTabList.back().get();
}

bool TScript::DeleteTab(const QString& AName)
{
    for (size_t i = 0; i < FTabList.size(); ++i)
        if (sameText(FTabList[i]->Name(), AName)) {
            FTabList.erase(FTabList.begin() + long(i));
            return true;
        }
    show(QStringLiteral("Не найдена закладка  '%1'.").arg(AName));
    return false;
}

bool TScript::RenameTab(const QString& AOldName, const QString& ANewName)
{
    if (!CheckTabName(AOldName, ANewName))
        return false;
    TSQLTab* t = GetTabByName(AOldName);
    if (!t) {
        show(QStringLiteral("Не найдена закладка  '%1'.").arg(AOldName));
        return false;
    }
    t->SetName(ANewName.trimmed());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Lists.

TKvMetaScript::TKvMetaScript(QObject* AOwner) : TComponent(AOwner) {}

TKvMetaScript::~TKvMetaScript()
{
    if (FMetaSource && (!FMetaSourceGuarded || FMetaSourceLife))
        FMetaSource->SetScriptHost(nullptr);
}

TScript* TKvMetaScript::GetScriptByName(const QString& AName) const
{
    for (const auto& s : FScriptList)
        if (sameText(s->Name(), AName))
            return s.get();
    return nullptr;
}

IKvScriptLink* TKvMetaScript::GetLinkByName(const QString& AName) const
{
    for (const auto& l : FLinkList)
        if (sameText(l->Name(), AName))
            return l.get();
    return nullptr;
}

bool TKvMetaScript::CheckScriptName(const QString& AOldName, const QString& ANewName) const
{
    int r = commonNameCheck(AOldName, ANewName, GetScriptByName(ANewName.trimmed()) != nullptr,
                            QStringLiteral("Скрипт с именем '%1' уже существует.").arg(ANewName));
    if (r >= 0)
        return r == 1;
    int n = int(ANewName.trimmed().size());
    for (int i = 0; i < n && i < ANewName.size(); ++i) {
        QChar c = ANewName[i];
        bool latin = (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
                  || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('_');
        if (c == QLatin1Char(' ')) {
            show(QStringLiteral("Имя не должно содержать пробелы."));
            return false;
        }
        if (!latin) {
            show(QStringLiteral("Имя должно содержать только латинские символы."));
            return false;
        }
    }
    return true;
}

bool TKvMetaScript::AddScript(std::unique_ptr<TScript> AScript)
{
    if (!AScript) {
        show(QStringLiteral("Не задан скрипт."));
        return false;
    }
    if (!CheckScriptName(QString(), AScript->Name()))
        return false;
    FScriptList.push_back(std::move(AScript));
    return true;
}

bool TKvMetaScript::DeleteScript(const QString& AName)
{
    for (size_t i = 0; i < FScriptList.size(); ++i)
        if (sameText(FScriptList[i]->Name(), AName)) {
            FScriptList.erase(FScriptList.begin() + long(i));
            return true;
        }
    show(QStringLiteral("Не найден скрипт с именем '%1'.").arg(AName));
    return false;
}

bool TKvMetaScript::RenameScript(const QString& AOldName, const QString& ANewName)
{
    if (!CheckScriptName(AOldName, ANewName))
        return false;
    TScript* s = GetScriptByName(AOldName);
    if (!s) {
        show(QStringLiteral("Не найден скрипт с именем '%1'.").arg(AOldName));
        return false;
    }
    s->SetName(ANewName.trimmed());
    return true;
}

QString TKvMetaScript::GetNewScriptName() const
{
    int next = 1;
    for (const auto& s : FScriptList) {
        if (!s->Name().startsWith(QStringLiteral("SCRIPT"), Qt::CaseInsensitive))
            continue;
        bool ok = false;
        int n = s->Name().mid(6).toInt(&ok);
        if (!ok)
            n = 0;
        if (n >= next)
            next = n + 1;
    }
    return QStringLiteral("SCRIPT%1").arg(next);
}

bool TKvMetaScript::CheckLinkName(const QString& AOldName, const QString& ANewName) const
{
    int r = commonNameCheck(AOldName, ANewName, GetLinkByName(ANewName.trimmed()) != nullptr,
                            QStringLiteral("Связь с именем '%1' уже существует.").arg(ANewName));
    return r != 0;
}

IKvScriptLink* TKvMetaScript::AddLink(const QString& AName)
{
    if (!CheckLinkName(QString(), AName))
        return nullptr;
    if (!FLinkFactory)
        throw EKvException(QStringLiteral("Не задан создатель связей."));
    if (!validComponentName(AName)) {
        show(QStringLiteral("Недопустимое имя компонента: ") + AName);
        return nullptr;
    }
    std::unique_ptr<IKvScriptLink> link = FLinkFactory();
    link->SetName(AName);
    FLinkList.push_back(std::move(link));
    return FLinkList.back().get();
}

int TKvMetaScript::AddLink(std::unique_ptr<IKvScriptLink> ALink)
{
    FLinkList.push_back(std::move(ALink));
    return int(FLinkList.size()) - 1;
}

bool TKvMetaScript::DeleteLink(const QString& AName)
{
    for (size_t i = 0; i < FLinkList.size(); ++i)
        if (sameText(FLinkList[i]->Name(), AName)) {
            FLinkList.erase(FLinkList.begin() + long(i));
            return true;
        }
    show(QStringLiteral("Не найдена связь: %1.").arg(AName));
    return false;
}

bool TKvMetaScript::RenameLink(const QString& AOldName, const QString& ANewName)
{
    if (!CheckLinkName(AOldName, ANewName))
        return false;
    IKvScriptLink* l = GetLinkByName(AOldName);
    if (!l) {
        show(QStringLiteral("Не найдена связь: %1.").arg(AOldName));
        return false;
    }
    if (!validComponentName(ANewName)) {
        show(QStringLiteral("Недопустимое имя компонента: ") + ANewName);
        return false;
    }
    l->SetName(ANewName);
    return true;
}

void TKvMetaScript::SetDataInputDlg(TKvDataInputDlg* ADialog) { FDataInputDlg = ADialog; }

TKvDataInputDlg* TKvMetaScript::DataInputDlg() const { return static_cast<TKvDataInputDlg*>(FDataInputDlg.data()); }

void TKvMetaScript::PrepareLinks()
{
    for (const auto& link : FLinkList)
        if (auto* details = dynamic_cast<IKvScriptLinkDetails*>(link.get()))
            details->SetScriptInputDialog(DataInputDlg());
}

int TKvMetaScript::AddTemplate(const QString& AName, const QString& ACode, TTemplateLang ALang, TTemplateType AType)
{
    FTemplateList.push_back(std::make_unique<TTemplate>(AName, ACode, ALang, AType));
    return int(FTemplateList.size()) - 1;
}

void TKvMetaScript::Clear()
{
    FScriptList.clear();
    FTemplateList.clear();
    FLinkList.clear();
}

void TKvMetaScript::AddBuildInTemplates()
{
    struct T {
        const char* name;
        const char* code;
        TTemplateLang lang;
    };
    static const T kTemplates[] = {
        {"fori", "for i := 0 to  do\r\n", tlPascal},
        {"forib", "for i := 0 to  do\r\nbegin\r\n\r\nend;\r\n", tlPascal},
        {"function", "function (): ;\r\nbegin\r\n\r\nend;\r\n", tlPascal},
        {"procedure", "procedure ();\r\nbegin\r\n\r\nend;\r\n", tlPascal},
        {"array", "array[0..] of ;", tlPascal},
        {"whileb", "while  do\r\nbegin\r\n\r\nend;\r\n", tlPascal},
        {"SELECT", "SELECT  FROM  WHERE ", tlSQL},
        {"INSERT", "INSERT INTO () VALUES() ", tlSQL},
        {"UPDATE", "UPDATE  SET  WHERE ", tlSQL},
        {"DELETE", "DELETE  FROM  WHERE ", tlSQL},
        {"EXECUTE", "EXECUTE PROCEDURE ()", tlSQL},
    };
    for (const T& t : kTemplates)
        AddTemplate(QString::fromLatin1(t.name), QString::fromLatin1(t.code), t.lang, ttBuildIn);
}

// ---------------------------------------------------------------------------------------------
// Storage.

void TKvMetaScript::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    Clear();
    if (!AIniFile)
        return;
    int count = AIniFile->ReadInteger(ASection, QStringLiteral("SCRIPT_COUNT"), 0);
    for (int i = 0; i < count; ++i) {
        QString key = QStringLiteral("SCRIPT%1_").arg(i);
        auto s = std::make_unique<TScript>(AIniFile->ReadString(ASection, key + QStringLiteral("NAME"), QString()));
        s->SetText(AIniFile->ReadString(ASection, key + QStringLiteral("TEXT"), QString()));
        s->SetDescription(AIniFile->ReadString(ASection, key + QStringLiteral("DESCR"), QString()));
        TScript* raw = s.get();
        if (!AddScript(std::move(s)))
            continue;
        int tabs = AIniFile->ReadInteger(ASection, key + QStringLiteral("TABCOUNT"), 0);
        for (int j = 0; j < tabs; ++j) {
            QString tkey = key + QStringLiteral("TAB%1_").arg(j);
            auto t = std::make_unique<TSQLTab>(AIniFile->ReadString(ASection, tkey + QStringLiteral("NAME"), QString()));
            t->SetText(AIniFile->ReadString(ASection, tkey + QStringLiteral("TEXT"), QString()));
            raw->AddTab(std::move(t));
        }
    }
    AddBuildInTemplates();
}

void TKvMetaScript::SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const
{
    if (!AIniFile)
        return;
    AIniFile->WriteInteger(ASection, QStringLiteral("SCRIPT_COUNT"), ScriptCount());
    for (int i = 0; i < ScriptCount(); ++i) {
        const TScript* s = Script(i);
        QString key = QStringLiteral("SCRIPT%1_").arg(i);
        AIniFile->WriteString(ASection, key + QStringLiteral("NAME"), s->Name());
        AIniFile->WriteString(ASection, key + QStringLiteral("TEXT"), s->Text());
        AIniFile->WriteString(ASection, key + QStringLiteral("DESCR"), s->Description());
        AIniFile->WriteInteger(ASection, key + QStringLiteral("TABCOUNT"), s->TabCount());
        for (int j = 0; j < s->TabCount(); ++j) {
            QString tkey = key + QStringLiteral("TAB%1_").arg(j);
            AIniFile->WriteString(ASection, tkey + QStringLiteral("NAME"), s->Tab(j)->Name());
            AIniFile->WriteString(ASection, tkey + QStringLiteral("TEXT"), s->Tab(j)->Text());
        }
    }
}

void TKvMetaScript::LoadFromIniFile(TKvIniFile* AIniFile, const QString& ASection)
{
    LoadFromIni(AIniFile, ASection);
    int count = AIniFile->ReadInteger(ASection, QStringLiteral("EXTRALINK_COUNT"), 0);
    if (count > 0 && !FLinkFactory)
        throw EKvException(QStringLiteral("Не задан создатель связей."));
    for (int k = 0; k < count; ++k) {
        QString name = AIniFile->ReadString(ASection, QStringLiteral("EXTRALINK_%1_NAME").arg(k), QString());
        if (!validComponentName(name))
            throw EKvException(QStringLiteral("Недопустимое имя компонента: ") + name);
        std::unique_ptr<IKvScriptLink> link = FLinkFactory();
        link->SetName(name);
        FLinkList.push_back(std::move(link));
    }
    for (int k = 0; k < count; ++k)
        FLinkList[size_t(k)]->LoadFromIni(AIniFile, ASection + QStringLiteral("_EXTRALINK_%1").arg(k));
}

void TKvMetaScript::SaveToIniFile(TKvIniFile* AIniFile, const QString& ASection) const
{
    SaveToIni(AIniFile, ASection);
    AIniFile->WriteInteger(ASection, QStringLiteral("EXTRALINK_COUNT"), LinkCount());
    for (int k = 0; k < LinkCount(); ++k)
        AIniFile->WriteString(ASection, QStringLiteral("EXTRALINK_%1_NAME").arg(k), Link(k)->Name());
    for (int k = 0; k < LinkCount(); ++k)
        Link(k)->SaveToIni(AIniFile, ASection + QStringLiteral("_EXTRALINK_%1").arg(k));
}

void TKvMetaScript::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    LoadFromIniFile(&ini, ASection);
}

void TKvMetaScript::SaveToFile(const QString& AFileName, const QString& ASection) const
{
    TKvIniFile ini(AFileName);
    SaveToIniFile(&ini, ASection);
    ini.UpdateFile();
}

void TKvMetaScript::CopyInformationTo(TKvMetaScript* AAcceptor) const
{
    // Through a settings image in memory: no file is written.
    TKvIniFile image{QString()};
    SaveToIniFile(&image, QStringLiteral("METASCRIPT"));
    AAcceptor->SetLinkFactory(FLinkFactory);
    AAcceptor->LoadFromIniFile(&image, QStringLiteral("METASCRIPT"));
    if (!FMetaSourceGuarded || FMetaSourceLife)
        AAcceptor->SetMetaSource(FMetaSource);
    AAcceptor->SetEnvironment(FEnvironment);
    AAcceptor->SetDataInputDlg(DataInputDlg());
    if (!FExtraLinkGuarded || FExtraLinkLife)
        AAcceptor->SetExtraLink(FExtraLink);
}

// ---------------------------------------------------------------------------------------------
// Bindings.

void TKvMetaScript::SetMetaSource(IKvScriptSource* AMetaSource)
{
    FMetaSource = AMetaSource;
    QObject* life = AMetaSource ? AMetaSource->ScriptLifetime() : nullptr;
    FMetaSourceLife = life;
    FMetaSourceGuarded = life != nullptr;
    if (AMetaSource)
        AMetaSource->SetScriptHost(this);
}

void TKvMetaScript::SetExtraLink(IKvScriptLink* ALink)
{
    FExtraLink = ALink;
    QObject* life = ALink ? ALink->ScriptLifetime() : nullptr;
    FExtraLinkLife = life;
    FExtraLinkGuarded = life != nullptr;
}

void TKvMetaScript::CheckBindings() const
{
    if ((FMetaSource && FMetaSourceGuarded && !FMetaSourceLife) || (FExtraLink && FExtraLinkGuarded && !FExtraLinkLife))
        throw EKvException(QStringLiteral("Окно, к которому привязан скрипт, закрыто."));
}

int TKvMetaScript::AddQueryResult(TKvScriptQueryResult AResult)
{
    FQueries.push_back(std::move(AResult));
    return int(FQueries.size());
}

const TKvScriptQueryResult* TKvMetaScript::QueryResult(int AId) const
{
    if (AId < 1 || AId > int(FQueries.size()))
        return nullptr;
    return &FQueries[size_t(AId - 1)];
}

// ---------------------------------------------------------------------------------------------
// Pre-translation and macros.

namespace {

QString convertAssignSyntax(const QString& AText, const QString& APrefix, const QString& AFunction)
{
    QString text = AText;
    auto searchCopy = [](const QString& t) {
        QString s = t.toUpper();
        return s.replace(QStringLiteral("\r\n"), QStringLiteral("  "));
    };
    QString search = searchCopy(text);
    const QString prefix = APrefix.toUpper();
    int from = 0;
    for (;;) {
        int start = search.indexOf(prefix, from);
        if (start < 0)
            break;
        int assign = search.indexOf(QStringLiteral(":="), start);
        if (assign < 0)
            break;
        QString name = text.mid(start + prefix.size(), assign - start - prefix.size()).trimmed();
        int after = assign + 1;
        int end = -1;
        for (const QString& stop : {QStringLiteral(" END "), QStringLiteral(" END;"), QStringLiteral(" ELSE "), QStringLiteral(";")}) {
            int k = search.indexOf(stop, after);
            if (k >= 0 && (end < 0 || k < end))
                end = k;
        }
        if (end < 0)
            end = int(text.size());
        QString expr = text.mid(assign + 2, end - assign - 2).trimmed();
        QString repl = AFunction + QStringLiteral("('%1', %2)").arg(name, expr);
        text = text.left(start) + repl + text.mid(end);
        search = searchCopy(text);
        from = start + 1;
    }
    return text;
}

} // namespace

QString TKvMetaScript::PreTranslate(const QString& AText)
{
    QString t = convertAssignSyntax(AText, QStringLiteral("FIELD."), QStringLiteral("SetFieldValue"));
    return convertAssignSyntax(t, QStringLiteral("VAR."), QStringLiteral("SetVarValue"));
}

QString TKvMetaScript::ReplaceAll(const QString& AText, TScript* AScript)
{
    CheckBindings();
    PrepareLinks();
    QString text = AText;
    // SQL tabs: configuration text whose macros take their values by the value rules of SQL (a
    // value stays one value of the statement wherever it stands), encoded for a string constant.
    TSqlAsked asked;
    if (AScript)
        for (int i = 0; i < AScript->TabCount(); ++i) {
            QString tab = SQLEncode(ReplaceInSql(AScript->Tab(i)->Text(), nullptr, asked, true));
            tab.replace(kLoneReturn, QStringLiteral("' + Chr(13) + '"));
            tab.replace(kLoneFeed, QStringLiteral("' + Chr(10) + '"));
            text = replaceNoCase(text, bracket(AScript->Tab(i)->Name()), tab);
        }
    // Values from data and from people become literals.
    if (FMetaSource) {
        TDataSet* ds = FMetaSource->ScriptDataSet();
        if (ds && ds->Active()) {
            text = FMetaSource->ReplaceScriptText(text);
            for (int i = 0; i < ds->FieldCount(); ++i) {
                TField* f = ds->Fields(i);
                text = KvReplaceScriptValue(text, bracket(f->FieldName()), f->AsString());
            }
        }
    }
    // A link's value, written as the calling window writes it (a quoted literal, NULL), is the
    // text it stands for.
    if (FExtraLink)
        for (const auto& p : FExtraLink->ScriptParameters())
            text = KvReplaceScriptValue(text, bracket(p.first), KvLinkPlainText(p.second));
    if (FEnvironment)
        for (const QString& name : FEnvironment->VariableNames()) {
            QString macro = bracket(name);
            if (!FEnvironment->VariableAction(name).isEmpty() && text.contains(macro) && !asked.Variables.contains(name))
                FEnvironment->CallVariable(name);
            text = KvReplaceScriptValue(text, macro, FEnvironment->VariableValue(name));
        }
    for (const auto& link : FLinkList) {
        const auto params = link->ScriptParameters();
        for (const auto& p : params) {
            QString macro = bracket(link->Name() + QLatin1Char('.') + p.first);
            if (!text.contains(macro, Qt::CaseInsensitive))
                continue;
            // Each link is asked once a run, the SQL tabs' macros included.
            if (!asked.Links.contains(link.get())) {
                asked.Links << link.get();
                link->AskParameters();
            }
            QString value;
            for (const auto& q : link->ScriptParameters())
                if (q.first == p.first)
                    value = q.second;
            text = KvReplaceScriptValue(text, macro, KvLinkPlainText(value));
        }
    }
    return text;
}

QString TKvMetaScript::ReplaceAllInSql(const QString& ASql, TScript* AScript)
{
    TSqlAsked asked;
    return ReplaceInSql(ASql, AScript, asked, false);
}

QString TKvMetaScript::ReplaceInSql(const QString& ASql, TScript* AScript, TSqlAsked& AAsked, bool AInScript)
{
    CheckBindings();
    PrepareLinks();
    // The SQL tabs are configuration text: they go in as they stand.
    QString text = ASql;
    if (AScript)
        for (int i = 0; i < AScript->TabCount(); ++i)
            text = replaceNoCase(text, bracket(AScript->Tab(i)->Name()), AScript->Tab(i)->Text());
    TDataSet* ds = FMetaSource ? FMetaSource->ScriptDataSet() : nullptr;
    QList<IKvScriptLink*>& asked = AAsked.Links;
    QStringList& called = AAsked.Variables;
    auto lookup = [&](const QString& AName, TKvSqlContext AContext, QString& AValue, bool& AIsText) {
        AIsText = false;
        const bool code = AContext == scCode;
        // The record: a null is NULL in the code and nothing in a literal, a text in the code a
        // literal of it.
        if (ds && ds->Active())
            for (int i = 0; i < ds->FieldCount(); ++i) {
                TField* f = ds->Fields(i);
                if (!KvSameText(f->FieldName(), AName))
                    continue;
                if (f->IsNull())
                    AValue = code ? QStringLiteral("NULL") : QString();
                else if (code && (IsStringType(f->DataType()) || f->DataType() == ftMemo))
                    AValue = KvLinkStringLiteral(f->AsString());
                else
                    AValue = f->AsString();
                return true;
            }
        if (FExtraLink)
            for (const auto& p : FExtraLink->ScriptParameters())
                if (KvSameText(p.first, AName)) {
                    AValue = KvLinkSqlText(p.second, AContext);
                    return true;
                }
        if (FEnvironment)
            for (const QString& name : FEnvironment->VariableNames())
                if (KvSameText(name, AName)) {
                    if (!FEnvironment->VariableAction(name).isEmpty() && !called.contains(name)) {
                        called << name;
                        FEnvironment->CallVariable(name);
                    }
                    AValue = FEnvironment->VariableValue(name);
                    return true;
                }
        const int dot = int(AName.indexOf(QLatin1Char('.')));
        if (dot > 0)
            for (const auto& link : FLinkList) {
                if (!KvSameText(link->Name(), AName.left(dot)))
                    continue;
                const QString param = AName.mid(dot + 1);
                bool known = false;
                for (const auto& p : link->ScriptParameters())
                    known = known || KvSameText(p.first, param);
                if (!known)
                    continue;
                if (!asked.contains(link.get())) {
                    asked << link.get();
                    link->AskParameters();
                }
                for (const auto& p : link->ScriptParameters())
                    if (KvSameText(p.first, param)) {
                        AValue = KvLinkSqlText(p.second, AContext);
                        return true;
                    }
            }
        return false;
    };
    return KvReplaceSqlMacros(text, [&](const QString& AName, TKvSqlContext AContext, QString& AValue, bool& AIsText) {
        if (!lookup(AName, AContext, AValue, AIsText))
            return false;
        // Put into a script's string constant, a value's "<" that would begin a token and its
        // lone line-break characters go in as marks (the constant is then encoded as a whole).
        if (AInScript) {
            QString marked;
            for (int i = 0; i < AValue.size(); ++i) {
                const QChar c = AValue.at(i);
                const bool pair = c == QLatin1Char('\r') && i + 1 < AValue.size() && AValue.at(i + 1) == QLatin1Char('\n');
                if (pair) {
                    marked += QStringLiteral("\r\n");
                    ++i;
                } else if (c == QLatin1Char('\r'))
                    marked += kLoneReturn;
                else if (c == QLatin1Char('\n'))
                    marked += kLoneFeed;
                else if (c == QLatin1Char('<'))
                    marked += KvScriptValueLess;
                else if (c == KvScriptValueQuote || c == KvScriptValueLess || c == kLoneReturn || c == kLoneFeed)
                    marked += QLatin1Char('?');
                else
                    marked += c;
            }
            AValue = marked;
        }
        return true;
    });
}

// ---------------------------------------------------------------------------------------------
// Runs.

bool TKvMetaScript::ExecuteScript(const QString& AScriptName)
{
    QString name = AScriptName.trimmed();
    if (OnStartScript)
        OnStartScript(this, name);
    if (name.isEmpty())
        return false;
    TScript* script = GetScriptByName(name);
    if (!script) {
        show(QStringLiteral("Не найден скрипт с именем '%1'.").arg(name));
        return false;
    }
    QString text = script->Text().trimmed();
    if (text.isEmpty())
        return false;
    // A script whose window has closed cannot run at all: that reaches the caller, which stops
    // what it was doing (a record is not saved with the values the script was to replace), instead
    // of being shown and passed over as an error inside the script is.
    try {
        CheckBindings();
    } catch (const Exception& e) {
        throw EKvException(QStringLiteral("Ошибка выполнения скрипта '%1'\r\n").arg(name) + e.Message());
    }
    InstallScriptHostFunctions();
    TakeScriptDatabaseFailure();
    QString external;
    try {
        TKvScriptCalc calc;
        FRunning.push_back(&calc);
        struct TRunning {
            std::vector<TKvScriptCalc*>& Runs;
            ~TRunning() { Runs.pop_back(); }
        } running{FRunning};
        SetFunctions(&calc);
        calc.ClearVars();
        TKvScriptRunContext ctx;
        ctx.MetaSource = FMetaSource;
        ctx.ExtraLink = FExtraLink;
        ctx.Environment = FEnvironment;
        ctx.MetaScript = this;
        ctx.CurrentField = FCurrentField;
        TKvScriptRunScope scope(ctx);
        auto readExternal = [&] {
            TVar v;
            if (calc.VarByName(SCRIPT_VAR_EXTERNALEXCEPTION.toStdString(), v) && !v.Numeric)
                external = KvScriptPlainText(v.Text());
        };
        try {
            QString source = ReplaceAll(PreTranslate(text), script);
            // The failing line as the configuration writes it: the SQL tabs it took in without
            // their string-constant tokens.
            if (!calc.Execute(source))
                throw EKvException(QStringLiteral("Выражение: ")
                                   + KvScriptPlainText(SQLDecode(TCp1251::Decode(QByteArray::fromStdString(calc.ErrLine))))
                                   + QStringLiteral("\r\nСообщение: ") + KvScriptPlainText(SQLDecode(calc.ErrorMessage())));
        } catch (...) {
            readExternal();
            throw;
        }
        readExternal();
    } catch (const Exception& e) {
        const QString failed = QStringLiteral("Ошибка выполнения скрипта '%1'").arg(name);
        // A query the database refused is told as the database's other refusals are: the
        // program's words as the message, the server's own among the details.
        if (TakeScriptDatabaseFailure())
            ShowError(failed, QLatin1Char('~') + failed + QStringLiteral("~\r\n") + e.Message());
        else {
            // The interpreter's message quotes the script's own line, "~" and all.
            TKvTextAsGiven given;
            Dialogs().ShowMessage(failed + QStringLiteral("\r\n") + e.Message());
        }
    }
    // The script's own text (RaiseException): shown as given, its "~" no markers.
    if (!external.isEmpty())
        throw EKvAsGiven(external);
    if (OnEndScript)
        OnEndScript(this, name);
    return false;
}

bool TKvMetaScript::DoExecuteScriptEvent(QObject*, const QString& AScriptName)
{
    QString name = AScriptName.trimmed();
    if (name.isEmpty())
        return false;
    return ExecuteScript(name);
}

void TKvMetaScript::StopScriptsFrom(int ADepth)
{
    for (size_t i = size_t(std::max(ADepth, 0)); i < FRunning.size(); ++i)
        FRunning[i]->Stop = true;
}

void TKvMetaScript::ExecuteScriptFromField(const QString& AScriptName, TField* AField)
{
    FCurrentField = AField;
    if (!AScriptName.isEmpty())
        ExecuteScript(AScriptName);
}

bool TKvMetaScript::DoGetScriptEvent(QObject*, QString& AScriptName) { return ChooseScript(AScriptName, false); }

void TKvMetaScript::SetEditorCall(TKvScriptEditorCall ACall) { editorCall() = std::move(ACall); }

bool TKvMetaScript::EditOrChoose(QString& AScriptName, bool AChoose, bool AFilter)
{
    if (!editorCall())
        throw EKvException(QStringLiteral("Редактор скриптов не подключен."));
    TKvMetaScript copy;
    CopyInformationTo(&copy);
    bool ok = false;
    try {
        ok = editorCall()(&copy, AScriptName, AChoose, AFilter);
    } catch (...) {
        copy.FMetaSource = nullptr;
        if (!FMetaSourceGuarded || FMetaSourceLife)
            SetMetaSource(FMetaSource);
        throw;
    }
    if (ok)
        copy.CopyInformationTo(this);
    copy.FMetaSource = nullptr; // the source is not the copy's to unhook
    // The copy had pointed the source's events at itself.
    if (!FMetaSourceGuarded || FMetaSourceLife)
        SetMetaSource(FMetaSource);
    return ok;
}

bool TKvMetaScript::EditComponent()
{
    QString name;
    return EditOrChoose(name, false, false);
}

bool TKvMetaScript::ChooseScript(QString& AScriptName, bool AFilter) { return EditOrChoose(AScriptName, true, AFilter); }
