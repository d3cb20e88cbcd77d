// The host functions of the script language.
#include "script/meta/KvScriptFuncExt.h"
#include "framework/db/sql/TransactionCalls.h"

#include "foundation/KvUtils.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/DialogService.h"
#include "framework/core/FrameworkMessages.h"
#include "framework/core/MarkedText.h"
#include "framework/db/DataSet.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/Field.h"
#include "framework/db/sql/SqlDriver.h"
#include "framework/text/FormatSettings.h"
#include "script/KvScriptCalc.h"
#include "script/KvScriptFunc.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include <cmath>

namespace {

TKvScriptRunContext& context()
{
    static TKvScriptRunContext c;
    return c;
}

// A failure whose message the interpreter appends to "Invalid parameters, function ...".
[[noreturn]] void fail(const QString& message) { throw Exception(message); }

const TVar& arg(const TVarList& A, int i)
{
    if (i >= int(A.size()))
        fail(msg::ListIndexError.arg(i));
    return A[size_t(i)];
}
// A text argument as its reader takes it: a value a macro put into the script with its own
// characters (the SQL functions read theirs with sqlArgText).
QString argText(const TVarList& A, int i) { return KvScriptPlainText(arg(A, i).Text()); }
// An SQL argument: its tokens decoded, a macro value's apostrophes doubled.
QString sqlArgText(const TVarList& A, int i) { return KvScriptSqlText(SQLDecode(arg(A, i).Text())); }
long double argNum(const TVarList& A, int i) { return arg(A, i).Num; }

bool setText(TVar& R, const QString& text)
{
    R.SetText(text);
    return true;
}
bool setNum(TVar& R, long double x)
{
    R.Numeric = true;
    R.Num = x;
    return true;
}

// Shows the message and fails the call.
bool refuse(const QString& message)
{
    // The message names what the script gave (a variable, a control): shown as given.
    TKvTextAsGiven given;
    Dialogs().ShowMessage(message);
    return false;
}

void setExternalException(TKvScriptCalc& calc, const QString& text)
{
    TVar v;
    v.Name = SCRIPT_VAR_EXTERNALEXCEPTION.toStdString();
    v.Numeric = false;
    v.SetText(text);
    calc.SetVar(v);
}

// The bound source with an open edit data set, else the message and null.
TDataSet* sourceDataSet()
{
    IKvScriptSource* src = context().MetaSource;
    if (!src) {
        refuse(QStringLiteral("Не указан источник."));
        return nullptr;
    }
    TDataSet* ds = src->ScriptDataSet();
    if (!ds || !ds->Active()) {
        refuse(QStringLiteral("Источник не открыт."));
        return nullptr;
    }
    return ds;
}

bool editing(TDataSet* ds) { return ds->State() == dsEdit || ds->State() == dsInsert; }

IKvScriptRunner* metaScript()
{
    IKvScriptRunner* m = context().MetaScript;
    if (!m)
        refuse(QStringLiteral("Не найден компонент исполнения скриптов"));
    return m;
}

IKvScriptEnvironment* environment()
{
    IKvScriptEnvironment* e = context().Environment;
    if (!e)
        refuse(QStringLiteral("Не указан объект переменных окружения."));
    return e;
}

bool checkVariable(IKvScriptEnvironment* e, const QString& name)
{
    if (e->HasVariable(name))
        return true;
    return refuse(QStringLiteral("Переменная '%1' не найдена.").arg(name));
}

// The connection of ExecSQL and OpenQuery, or null after the failure's message.
ISqlConnection* scriptConnection(const QString& alias, QString& failure)
{
    IKvScriptSource* src = context().MetaSource;
    if (!src) {
        refuse(QStringLiteral("Не указан источник."));
        return nullptr;
    }
    ISqlConnection* c = src->ScriptConnection(alias.trimmed());
    if (!c)
        failure = E_UNSUPPORTED_FUNCTION;
    return c;
}

// Number as the framework's general text: up to 15 significant digits, the decimal comma.
QString numberText(long double x) { return FloatToStr(double(x)); }

QString valueText(const TVar& v) { return v.Numeric ? numberText(v.Num) : KvScriptPlainText(v.Text()); }

QWidget* findControlHier(const QString& name, QWidget* root)
{
    const auto kids = root->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* w : kids)
        if (w->objectName() == name)
            return w;
    for (QWidget* w : kids)
        if (QWidget* f = findControlHier(name, w))
            return f;
    return nullptr;
}

// The application's open forms: its windows, then the data windows that are MDI children of one.
QList<QWidget*> openForms()
{
    QList<QWidget*> forms;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget* w : tops)
        forms << w;
    for (QWidget* w : tops)
        for (QMdiArea* area : w->findChildren<QMdiArea*>())
            for (QMdiSubWindow* sub : area->subWindowList())
                if (sub->widget())
                    forms << sub->widget();
    return forms;
}

// The window the running script belongs to, when it is named AFormName: the widget that owns its
// data source or its link, or a widget that holds that one.
QWidget* ownForm(const QString& AFormName)
{
    const TKvScriptRunContext& ctx = context();
    QList<QObject*> owners;
    if (ctx.MetaSource)
        owners << ctx.MetaSource->ScriptLifetime();
    if (ctx.ExtraLink)
        owners << ctx.ExtraLink->ScriptLifetime();
    for (QObject* o : owners)
        for (; o; o = o->parent())
            if (auto* w = qobject_cast<QWidget*>(o); w && w->objectName().compare(AFormName, Qt::CaseInsensitive) == 0)
                return w;
    return nullptr;
}

QWidget* findControl(const QString& formName, const QString& controlName, QString& error)
{
    // Every window of a kind has one name (each grid window is "GridForm"): a script reaches its
    // own window first, then the open forms in their order.
    QWidget* form = formName.isEmpty() ? nullptr : ownForm(formName);
    for (QWidget* w : form ? QList<QWidget*>() : openForms())
        if (w->objectName().compare(formName, Qt::CaseInsensitive) == 0 && !formName.isEmpty()) {
            form = w;
            break;
        }
    if (!form) {
        error = QStringLiteral("Не найдена форма ") + formName;
        return nullptr;
    }
    QWidget* c = findControlHier(controlName, form);
    if (!c)
        error = QStringLiteral("Не найден элемент управления %1 на форме %2").arg(controlName, formName);
    return c;
}

QWidget* mainForm()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w))
            return w;
    return nullptr;
}

// A local date-time of the file system as a date-time number.
double dateTimeNumber(const QDateTime& t)
{
    QDateTime local = t.toLocalTime();
    return EncodeDate(local.date().year(), local.date().month(), local.date().day())
         + EncodeTime(local.time().hour(), local.time().minute(), local.time().second(), local.time().msec());
}

bool spanFunction(TVarList& A, TVar& R, double perDay)
{
    if (A.size() != 2 || !A[0].Numeric || !A[1].Numeric)
        return false;
    double d = std::fabs(double(A[0].Num) - double(A[1].Num));
    return setNum(R, (long double)(int64_t)(d * perDay));
}

struct Colour {
    const char* name;
    int value;
};
const Colour kColours[] = {
    {"clBlack", 0}, {"clMaroon", 128}, {"clGreen", 32768}, {"clOlive", 32896}, {"clNavy", 8388608},
    {"clPurple", 8388736}, {"clTeal", 8421376}, {"clGray", 8421504}, {"clSilver", 12632256}, {"clRed", 255},
    {"clLime", 65280}, {"clYellow", 65535}, {"clBlue", 16711680}, {"clFuchsia", 16711935}, {"clAqua", 16776960},
    {"clLtGray", 12632256}, {"clDkGray", 8421504}, {"clWhite", 16777215}, {"clSkyBlue", 15780518},
    {"clCream", 15793151}, {"clMedGray", 10789024}, {"clMoneyGreen", 12639424},
};

void install(const char* name, PFunction f) { SetScriptHostFunction(QString::fromLatin1(name), f); }

} // namespace

const TKvScriptRunContext& ScriptRunContext() { return context(); }

TKvScriptRunScope::TKvScriptRunScope(const TKvScriptRunContext& AContext) : FSaved(context()) { context() = AContext; }

TKvScriptRunScope::~TKvScriptRunScope() { context() = FSaved; }

QString SQLEncode(const QString& AText)
{
    QString s = KvChangeWords(AText, QStringLiteral("'"), QStringLiteral("<QUOTE_0027>"));
    s = KvChangeWords(s, QStringLiteral("\t"), QStringLiteral("<TAB_0015>"));
    return KvChangeWords(s, QStringLiteral("\r\n"), QStringLiteral("<RETURN_0013>"));
}

namespace {
bool gDatabaseFailure = false;
} // namespace

bool TakeScriptDatabaseFailure()
{
    const bool failed = gDatabaseFailure;
    gDatabaseFailure = false;
    return failed;
}

QString SQLDecode(const QString& AText)
{
    QString s = KvChangeWords(AText, QStringLiteral("<QUOTE_0027>"), QStringLiteral("'"));
    s = KvChangeWords(s, QStringLiteral("<TAB_0015>"), QStringLiteral("\t"));
    return KvChangeWords(s, QStringLiteral("<RETURN_0013>"), QStringLiteral("\r\n"));
}

namespace {

// Colour names and truth values.
void installConstants()
{
    for (const Colour& c : kColours) {
        int value = c.value;
        install(c.name, [value](TKvScriptCalc&, TVarList&, TVar& R) { return setNum(R, value); });
    }
    install("true", [](TKvScriptCalc&, TVarList&, TVar& R) { return setNum(R, 1); });
    install("false", [](TKvScriptCalc&, TVarList&, TVar& R) { return setNum(R, 0); });
}

// Colours and controls of the forms.
void installControlFunctions()
{
    install("SetControlColor", [](TKvScriptCalc&, TVarList& A, TVar&) {
        QString name = argText(A, 0);
        long double colour = argNum(A, 1);
        QWidget* form = mainForm();
        QWidget* c = form ? findControlHier(name, form) : nullptr;
        if (!c)
            return refuse(QStringLiteral("Не найден элемент управления ") + name);
        int v = int(std::lround(double(colour)));
        QPalette p = c->palette();
        p.setColor(c->backgroundRole(), QColor(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF));
        c->setPalette(p);
        c->setAutoFillBackground(true);
        return true;
    });
    install("SetControlVisibility", [](TKvScriptCalc&, TVarList& A, TVar&) {
        QString form = argText(A, 0), name = argText(A, 1);
        long double visible = argNum(A, 2);
        QString error;
        QWidget* c = findControl(form, name, error);
        if (!c)
            return refuse(error);
        c->setProperty(KvScriptVisibleProperty, visible != 0);
        c->setVisible(visible != 0);
        return true;
    });
}

// Messages and questions to the user.
void installDialogFunctions()
{
    // A script's texts are shown as given: a "~" of its own is no marker of a reason.
    install("ShowMessage", [](TKvScriptCalc&, TVarList& A, TVar&) {
        TKvTextAsGiven given;
        Dialogs().ShowMessage(argText(A, 0));
        return true;
    });
    install("InputQuery", [](TKvScriptCalc&, TVarList& A, TVar& R) {
        QString value = argText(A, 2);
        if (!Dialogs().InputQuery(argText(A, 0), argText(A, 1), value))
            return setNum(R, 0);
        A[2].Numeric = false;
        A[2].SetText(value);
        return setNum(R, 1);
    });
    install("YesNo", [](TKvScriptCalc&, TVarList& A, TVar& R) {
        TKvTextAsGiven given;
        return setNum(R, YesNo(argText(A, 0)) ? 1 : 0);
    });
    install("ColorDialog_Execute", [](TKvScriptCalc&, TVarList& A, TVar& R) {
        arg(A, 0);
        TColor colour = 0;
        if (!Dialogs().ChooseColor(colour))
            return setNum(R, 0);
        if (A[0].Numeric)
            A[0].Num = (long double)colour;
        return setNum(R, 1);
    });
}

// The data set of the window the script runs for.
void installDataSourceFunctions()
{
    install("Append", [](TKvScriptCalc&, TVarList&, TVar&) {
        TDataSet* ds = sourceDataSet();
        if (!ds)
            return false;
        if (editing(ds))
            return refuse(QStringLiteral("Источник в режиме dsEdit или dsInsert."));
        ds->Append();
        return true;
    });
    install("Post", [](TKvScriptCalc&, TVarList&, TVar&) {
        TDataSet* ds = sourceDataSet();
        if (!ds)
            return false;
        if (!editing(ds))
            return refuse(QStringLiteral("Источник не находится в режиме dsEdit или dsInsert."));
        ds->Post();
        return true;
    });
    install("GetFieldValue", [](TKvScriptCalc&, TVarList& A, TVar& R) {
        TDataSet* ds = sourceDataSet();
        if (!ds)
            return false;
        return setText(R, ds->FieldByName(argText(A, 0))->AsString());
    });
    install("SetFieldValue", [](TKvScriptCalc&, TVarList& A, TVar&) {
        TDataSet* ds = sourceDataSet();
        if (!ds)
            return false;
        QString name = argText(A, 0);
        QString text = valueText(arg(A, 1));
        TField* f = ds->FieldByName(name);
        if (editing(ds)) {
            f->SetText(text);
            return true;
        }
        ds->Edit();
        f->SetText(text);
        ds->Post();
        return true;
    });
    install("ActivateLink", [](TKvScriptCalc&, TVarList& A, TVar&) {
        IKvScriptRunner* m = metaScript();
        if (!m)
            return false;
        QString name = argText(A, 0);
        IKvScriptLink* link = m->GetLinkByName(name);
        if (!link)
            return refuse(QStringLiteral("Связь не найдена: ") + name);
        link->AskParameters();
        return true;
    });
}

// Statements and queries on the script's connections.
void installDatabaseFunctions()
{
    install("CURRENT_CONNECTION", [](TKvScriptCalc&, TVarList&, TVar& R) { return setText(R, SCRIPT_CURRENT_CONNECTION_NAME); });
    install("ExecSQL", [](TKvScriptCalc& calc, TVarList& A, TVar&) {
        if (!metaScript())
            return false;
        QString alias = argText(A, 0);
        QString sql = sqlArgText(A, 1);
        QString failure;
        ISqlConnection* c = scriptConnection(alias, failure);
        if (!c) {
            if (!failure.isEmpty())
                fail(failure);
            return false;
        }
        // A statement of its own in a transaction of its own: committed, or rolled back on error.
        try {
            std::unique_ptr<ISqlTransaction> tr = c->CreateTransaction();
            TTransactionCalls calls([&tr] { tr->Start(); }, [&tr] { tr->Commit(); }, [&tr] { tr->Rollback(); });
            TTransactionGuard transaction(calls);
            std::unique_ptr<ISqlStatement> st = c->CreateStatement(tr.get());
            st->Prepare(sql);
            st->Execute({});
            st.reset();
            transaction.Commit();
        } catch (const Exception& e) {
            // The exception channel's text is shown as given: the database's reason goes in
            // without the markers that pick it.
            setExternalException(calc, UnmarkedText(MaskSecrets(e.Message())));
        }
        return true;
    });
    install("OpenQuery", [](TKvScriptCalc&, TVarList& A, TVar& R) {
        IKvScriptRunner* m = metaScript();
        if (!m)
            return false;
        QString alias = argText(A, 0);
        QString sql = sqlArgText(A, 1);
        QString failure;
        ISqlConnection* c = scriptConnection(alias, failure);
        if (!c) {
            if (!failure.isEmpty())
                fail(failure);
            return false;
        }
        TKvScriptQueryResult q;
        try {
            std::unique_ptr<ISqlStatement> st = c->CreateStatement(c->DefaultTransaction());
            st->Prepare(sql);
            std::unique_ptr<ISqlCursor> cur = st->Open({});
            for (const TSqlColumn& col : cur->Columns())
                q.Columns << col.Name;
            QVariantList row;
            while (cur->Fetch(row)) {
                if (!q.HasRow) {
                    q.FirstRow = row;
                    q.HasRow = true;
                }
                ++q.RecordCount;
            }
            cur->Close();
        } catch (const EDatabaseError&) {
            gDatabaseFailure = true;
            throw;
        }
        return setNum(R, m->AddQueryResult(std::move(q)));
    });
    auto queryOf = [](const TVarList& A) -> const TKvScriptQueryResult* {
        IKvScriptRunner* m = metaScript();
        if (!m)
            return nullptr;
        const TVar& q = arg(A, 0);
        const TKvScriptQueryResult* r = nullptr;
        if (q.Numeric && q.Num == std::trunc(q.Num) && std::fabs(q.Num) < 1e9L)
            r = m->QueryResult(int(q.Num));
        if (!r)
            refuse(QStringLiteral("Параметр не является ссылкой на результат запроса"));
        return r;
    };
    install("FieldByName", [queryOf](TKvScriptCalc&, TVarList& A, TVar& R) {
        const TKvScriptQueryResult* q = queryOf(A);
        if (!q)
            return false;
        QString name = argText(A, 1).trimmed();
        int k = -1;
        for (int i = 0; i < q->Columns.size(); ++i)
            if (q->Columns[i].compare(name, Qt::CaseInsensitive) == 0) {
                k = i;
                break;
            }
        if (k < 0)
            fail(QStringLiteral("Поле '%1' не найдено").arg(name));
        QVariant v = q->HasRow ? q->FirstRow.value(k) : QVariant();
        QString text;
        if (v.isNull())
            text.clear();
        else if (v.typeId() == QMetaType::Double)
            text = FloatToStr(v.toDouble());
        else
            text = v.toString();
        return setText(R, text);
    });
    install("RecordCount", [queryOf](TKvScriptCalc&, TVarList& A, TVar& R) {
        const TKvScriptQueryResult* q = queryOf(A);
        return q && setNum(R, q->RecordCount);
    });
}

// The environment's variables.
void installVariableFunctions()
{
    install("GetVarValue", [](TKvScriptCalc&, TVarList& A, TVar& R) {
        IKvScriptEnvironment* e = environment();
        QString name = e ? argText(A, 0) : QString();
        return e && checkVariable(e, name) && setText(R, e->VariableValue(name));
    });
    install("SetVarValue", [](TKvScriptCalc&, TVarList& A, TVar&) {
        IKvScriptEnvironment* e = environment();
        if (!e)
            return false;
        QString name = argText(A, 0);
        if (!checkVariable(e, name))
            return false;
        e->SetVariableValue(name, valueText(arg(A, 1)));
        return true;
    });
    install("CallVariable", [](TKvScriptCalc&, TVarList& A, TVar&) {
        IKvScriptEnvironment* e = environment();
        if (!e)
            return false;
        QString name = argText(A, 0);
        if (!checkVariable(e, name))
            return false;
        e->CallVariable(name);
        return true;
    });
}

// The exception channel.
void installExceptionFunctions()
{
    install("RaiseException", [](TKvScriptCalc& calc, TVarList& A, TVar&) {
        setExternalException(calc, argText(A, 0));
        return true;
    });
}

// Files.
void installFileFunctions()
{
    install("FileExists", [](TKvScriptCalc&, TVarList& A, TVar& R) {
        QFileInfo fi(argText(A, 0));
        return setNum(R, fi.exists() && fi.isFile() ? 1 : 0);
    });
    install("FileAge", [](TKvScriptCalc&, TVarList& A, TVar& R) {
        QFileInfo fi(argText(A, 0));
        if (!fi.exists() || !fi.isFile())
            return false;
        QDateTime t = fi.lastModified();
        // The two-second precision of the file date.
        t = t.addMSecs(-(t.time().msec())).addSecs(-(t.time().second() % 2));
        return setNum(R, dateTimeNumber(t));
    });
    install("FileCreationDate", [](TKvScriptCalc&, TVarList& A, TVar& R) {
        QFileInfo fi(argText(A, 0));
        if (!fi.exists() || !fi.isFile())
            return false;
        QDateTime t = fi.birthTime();
        if (!t.isValid())
            t = fi.metadataChangeTime();
        return setNum(R, dateTimeNumber(t));
    });
}

// Date spans.
void installDateSpanFunctions()
{
    install("YearsBetween", [](TKvScriptCalc&, TVarList& A, TVar& R) { return spanFunction(A, R, 1 / 365.25); });
    install("MonthsBetween", [](TKvScriptCalc&, TVarList& A, TVar& R) { return spanFunction(A, R, 1 / 30.4375); });
    install("DaysBetween", [](TKvScriptCalc&, TVarList& A, TVar& R) { return spanFunction(A, R, 1); });
    install("HoursBetween", [](TKvScriptCalc&, TVarList& A, TVar& R) { return spanFunction(A, R, 24); });
    install("MinutesBetween", [](TKvScriptCalc&, TVarList& A, TVar& R) { return spanFunction(A, R, 1440); });
}

// The current field of the record dialog.
void installCurrentFieldFunctions()
{
    auto currentField = []() -> TField* {
        TField* f = context().CurrentField;
        if (!f)
            refuse(QStringLiteral("Не указано текущее поле при вызлве скрипта."));
        return f;
    };
    install("GetCurrrentFieldName", [currentField](TKvScriptCalc&, TVarList&, TVar& R) {
        TField* f = currentField();
        return f && setText(R, f->FieldName());
    });
    install("GetCurrrentFieldDisplayLabel", [currentField](TKvScriptCalc&, TVarList&, TVar& R) {
        TField* f = currentField();
        return f && setText(R, f->DisplayLabel());
    });
    install("GetCurrrentFieldValue", [currentField](TKvScriptCalc&, TVarList&, TVar& R) {
        TField* f = currentField();
        return f && setText(R, f->IsNull() ? QStringLiteral("Null") : f->AsString());
    });
}

// Characters and quoting.
void installCharacterFunctions()
{
    install("Chr", [](TKvScriptCalc&, TVarList& A, TVar& R) {
        if (A.size() != 1 || !A[0].Numeric || !(std::fabs(A[0].Num) < 9.2e18L))
            return false;
        R.Numeric = false;
        R.Str.assign(1, char(uint8_t(int64_t(std::trunc(A[0].Num)) & 0xFF)));
        return true;
    });
    install("GetAscii", [](TKvScriptCalc&, TVarList& A, TVar& R) {
        if (A.size() != 1 || A[0].Numeric || A[0].Str.size() != 1)
            return false;
        return setNum(R, (unsigned char)A[0].Str[0]);
    });
    install("QuotedStr", [](TKvScriptCalc&, TVarList& A, TVar& R) {
        if (A.size() != 1)
            return false;
        std::string s;
        if (A[0].Numeric) {
            TVar t;
            t.SetText(valueText(A[0]));
            s = t.Str;
        } else
            s = A[0].Str;
        std::string r = "'";
        for (char c : s) {
            // A macro value's apostrophe is an apostrophe here too, doubled.
            if (c == '\'' || c == char(KvScriptValueQuote.unicode()))
                r += "''";
            else
                r += c;
        }
        r += '\'';
        R.Numeric = false;
        R.Str = r;
        return true;
    });
}

} // namespace

void InstallScriptHostFunctions()
{
    installConstants();
    installControlFunctions();
    installDialogFunctions();
    installDataSourceFunctions();
    installDatabaseFunctions();
    installVariableFunctions();
    installExceptionFunctions();
    installFileFunctions();
    installDateSpanFunctions();
    installCurrentFieldFunctions();
    installCharacterFunctions();
}
