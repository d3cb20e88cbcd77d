#include "rurad/KvConnectionEditor.h"

#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/controls/KvUtilsUi.h"
#include "foundation/search/KvTextEditor.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/bde/Session.h"
#include "framework/text/StringList.h"
#include "rurad/KvConnectionListWriter.h"
#include "rurad/KvConnectionTest.h"
#include "rurad/KvProviderConnectionEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QProxyStyle>
#include <QResizeEvent>
#include <QStyleOptionFrame>
#include <QStylePainter>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

bool KvPromptAdoConnectionString(QString& AConnectionString, QWidget* AParent)
{
    // A text editor: connection strings may run over several lines.
    TfrmTextEditor editor(AParent);
    editor.setWindowTitle(QStringLiteral("Строка соединения ADO"));
    QString text = AConnectionString;
    if (!editor.InputText(text))
        return false;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    AConnectionString = text;
    return true;
}

namespace {

// The alias field: for BDE a drop-down list of the BDE aliases that also takes typing; for the
// other types a plain text field, drawn as one, with no list to open. Either way the alias is
// taken in the letter case typed.
class TAliasComboBox : public QComboBox {
public:
    explicit TAliasComboBox(QWidget* AParent) : QComboBox(AParent)
    {
        auto* style = new TPlainStyle(this);
        style->setParent(this);
        setStyle(style);
        setEditable(true);
        setInsertPolicy(QComboBox::NoInsert);
        // Enter and the completer would otherwise take an offered alias that differs only in
        // letter case for the one typed.
        completer()->setCaseSensitivity(Qt::CaseSensitive);
    }

    bool Plain() const { return FPlain; }
    void SetPlain(bool AValue)
    {
        if (FPlain == AValue)
            return;
        FPlain = AValue;
        if (FPlain)
            hidePopup();
        // The line edit takes the field's new inner rectangle.
        QResizeEvent resize(size(), size());
        QCoreApplication::sendEvent(this, &resize);
        updateGeometry();
        update();
    }

    void showPopup() override
    {
        if (!FPlain)
            QComboBox::showPopup();
    }

protected:
    void paintEvent(QPaintEvent* AEvent) override
    {
        if (!FPlain) {
            QComboBox::paintEvent(AEvent);
            return;
        }
        QStylePainter painter(this);
        QStyleOptionFrame frame;
        frame.initFrom(this);
        frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, this);
        frame.midLineWidth = 0;
        frame.state |= QStyle::State_Sunken;
        painter.drawPrimitive(QStyle::PE_PanelLineEdit, frame);
    }

private:
    // The application's style, but with no arrow and the whole field for the text while plain.
    class TPlainStyle : public QProxyStyle {
    public:
        explicit TPlainStyle(TAliasComboBox* ACombo)
            : QProxyStyle(QApplication::style()->name()), FCombo(ACombo)
        {
        }
        QRect subControlRect(ComplexControl AControl, const QStyleOptionComplex* AOption, SubControl ASub,
                             const QWidget* AWidget) const override
        {
            if (AControl == CC_ComboBox && AWidget == FCombo && FCombo->Plain()) {
                if (ASub == SC_ComboBoxArrow)
                    return QRect();
                if (ASub == SC_ComboBoxEditField) {
                    const int frame = pixelMetric(PM_DefaultFrameWidth, AOption, AWidget);
                    return AOption->rect.adjusted(frame + 1, frame, -frame - 1, -frame);
                }
            }
            return QProxyStyle::subControlRect(AControl, AOption, ASub, AWidget);
        }
        SubControl hitTestComplexControl(ComplexControl AControl, const QStyleOptionComplex* AOption,
                                         const QPoint& APos, const QWidget* AWidget) const override
        {
            if (AControl == CC_ComboBox && AWidget == FCombo && FCombo->Plain())
                return AOption->rect.contains(APos) ? SC_ComboBoxEditField : SC_None;
            return QProxyStyle::hitTestComplexControl(AControl, AOption, APos, AWidget);
        }

    private:
        TAliasComboBox* FCombo;
    };

    bool FPlain = false;
};

} // namespace

// The editor's widgets, named as their objects are.
struct TfrmConnectionEditor::Ui {
    QComboBox* cbxTypeConnect;
    TAliasComboBox* cbxAlias;
    QLineEdit* edtLogin;
    QLineEdit* edtPassword;
    TKvComboEdit* kvComboEditParam;
    QComboBox* cbxSQLDialect;
    QLabel* lblProject;
    QLineEdit* edtProject;
    QComboBox* cbxAuthType;
    QCheckBox* cbxActive;
    QPushButton* btnTryConnect;
    QCheckBox* cbxAutoCreateDB;
    TKvComPanel* KvComPanel1;
};

TfrmConnectionEditor::TfrmConnectionEditor(bool ABDEExists, TKvConnectionList* AConnections, QWidget* AParent)
    : QDialog(AParent), ui(std::make_unique<Ui>()), FConnections(AConnections), FBDEExists(ABDEExists)
{
    setObjectName(QStringLiteral("frmConnectionEditor"));
    setWindowTitle(QStringLiteral("Подключение"));
    FDescriptor = new TKvConnectionDescriptor(this);
    FDescriptor->SetBDEExists(ABDEExists);

    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    ui->cbxTypeConnect = new QComboBox(this);
    ui->cbxTypeConnect->setObjectName(QStringLiteral("cbxTypeConnect"));
    ui->cbxAlias = new TAliasComboBox(this);
    ui->cbxAlias->setObjectName(QStringLiteral("cbxAlias"));
    ui->edtLogin = new QLineEdit(this);
    ui->edtLogin->setObjectName(QStringLiteral("edtLogin"));
    ui->edtPassword = new QLineEdit(this);
    ui->edtPassword->setObjectName(QStringLiteral("edtPassword"));
    ui->edtPassword->setEchoMode(QLineEdit::Password);
    ui->kvComboEditParam = new TKvComboEdit(this);
    ui->kvComboEditParam->setObjectName(QStringLiteral("kvComboEditParam"));
    ui->kvComboEditParam->SetCaption(QString());
    ui->cbxSQLDialect = new QComboBox(this);
    ui->cbxSQLDialect->setObjectName(QStringLiteral("cbxSQLDialect"));
    ui->lblProject = new QLabel(QStringLiteral("Проект"), this);
    ui->lblProject->setObjectName(QStringLiteral("lblProject"));
    ui->edtProject = new QLineEdit(this);
    ui->edtProject->setObjectName(QStringLiteral("edtProject"));
    ui->cbxAuthType = new QComboBox(this);
    ui->cbxAuthType->setObjectName(QStringLiteral("cbxAuthType"));
    ui->cbxAuthType->addItems({KvGetAuthTypeStr(atSharedName), KvGetAuthTypeStr(atUserName)});
    ui->cbxActive = new QCheckBox(QStringLiteral("Активно"), this);
    ui->cbxActive->setObjectName(QStringLiteral("cbxActive"));
    ui->btnTryConnect = new QPushButton(QStringLiteral("Проверить"), this);
    ui->btnTryConnect->setObjectName(QStringLiteral("btnTryConnect"));
    ui->cbxAutoCreateDB = new QCheckBox(QStringLiteral("Автоматически создавать БД"), this);
    ui->cbxAutoCreateDB->setObjectName(QStringLiteral("cbxAutoCreateDB"));
    form->addRow(QStringLiteral("Тип подключения"), ui->cbxTypeConnect);
    form->addRow(QStringLiteral("Алиас"), ui->cbxAlias);
    form->addRow(QStringLiteral("Логин"), ui->edtLogin);
    form->addRow(QStringLiteral("Пароль"), ui->edtPassword);
    form->addRow(QStringLiteral("Строка соединения"), ui->kvComboEditParam);
    form->addRow(QStringLiteral("SQL диалект"), ui->cbxSQLDialect);
    form->addRow(ui->lblProject, ui->edtProject);
    form->addRow(QStringLiteral("Тип авторизации"), ui->cbxAuthType);
    form->addRow(ui->cbxActive);
    form->addRow(ui->btnTryConnect);
    form->addRow(ui->cbxAutoCreateDB);
    ui->KvComPanel1 = new TKvComPanel(this);
    ui->KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    layout->addWidget(ui->KvComPanel1);
    // Watched after the OK/Cancel panel, whose Esc on the window clicks "Отмена": this filter
    // comes first.
    installEventFilter(this);

    // Creation: the connection-string edit disabled, the BDE aliases offered, the six types.
    SetEditEnabled(ui->kvComboEditParam, false);
    SetChooser(chNone);
    if (FBDEExists)
        FillAliases();
    TStringList types;
    KvFillConnectionTypes(&types);
    ui->cbxTypeConnect->addItems(types.ToStringList());
    ui->cbxTypeConnect->setCurrentIndex(-1);
    SetSQLDialects(FConnections ? FConnections->SQLDialects() : TKvConnectionList().SQLDialects());

    // The user's changes go to the working connection; set-up from code stores nothing.
    KvConnect(ui->cbxTypeConnect, &QComboBox::activated, this, [this](int index) { PickType(index); });
    KvConnect(ui->cbxAlias, &QComboBox::activated, this,
              [this](int index) { FDescriptor->SetAlias(ui->cbxAlias->itemText(index)); });
    KvConnect(ui->cbxAlias->lineEdit(), &QLineEdit::textEdited, this,
              [this](const QString& text) { FDescriptor->SetAlias(text); });
    KvConnect(ui->edtLogin, &QLineEdit::textEdited, this, [this](const QString& text) { FDescriptor->SetLogin(text); });
    KvConnect(ui->edtPassword, &QLineEdit::textEdited, this,
              [this](const QString& text) { FDescriptor->SetPassword(text); });
    KvConnect(ui->kvComboEditParam->Edit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        FConnStr = text;
        FDescriptor->SetParam(text);
    });
    KvConnect(ui->cbxActive, &QCheckBox::clicked, this, [this](bool on) { FDescriptor->SetActive(on); });
    KvConnect(ui->cbxAutoCreateDB, &QCheckBox::clicked, this,
              [this](bool on) { FDescriptor->SetAutoCreateDatabase(on); });
    KvConnect(ui->cbxSQLDialect, &QComboBox::activated, this,
              [this](int index) { FDescriptor->SetSQLDialect(ui->cbxSQLDialect->itemText(index)); });
    KvConnect(ui->edtProject, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (FDescriptor->ConnectionType() == KvConnectionType::MINIWEB
            || FDescriptor->ConnectionType() == KvConnectionType::C1C83)
            FDescriptor->SetProject(text);
        else if (FDescriptor->ConnectionType() == KvConnectionType::IBX)
            FDescriptor->SetCharset(text);
    });
    KvConnect(ui->cbxAuthType, &QComboBox::activated, this, [this](int index) { PickAuthType(index); });
    KvConnect(ui->btnTryConnect, &QPushButton::clicked, this, [this](bool) { TryConnect(); });
    ui->kvComboEditParam->OnExecute = [this](QObject*) {
        if (FChooser == chADO)
            PromtADOConnectionString();
        else if (FChooser == chCorvex)
            PromtCorvexConnectionString();
        else if (FChooser == chFolder) {
            const QString folder = Dialogs().SelectFolder(QString(), FConnStr);
            if (!folder.isEmpty()) {
                SetConnStr(folder);
                FDescriptor->SetParam(folder);
            }
        }
    };
}

TfrmConnectionEditor::~TfrmConnectionEditor() = default;

void TfrmConnectionEditor::SetSQLDialects(const QStringList& ADialects)
{
    ui->cbxSQLDialect->clear();
    ui->cbxSQLDialect->addItems(ADialects);
    ui->cbxSQLDialect->setCurrentIndex(-1);
}

void TfrmConnectionEditor::SetEditEnabled(QWidget* AEdit, bool AEnabled)
{
    if (auto* combo = qobject_cast<TKvComboEdit*>(AEdit))
        combo->SetEnabled(AEnabled);
    else
        AEdit->setEnabled(AEnabled);
    QWidget* colored = qobject_cast<TKvComboEdit*>(AEdit) ? static_cast<TKvComboEdit*>(AEdit)->Edit() : AEdit;
    QPalette p = colored->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(AEnabled ? QPalette::Base : QPalette::Button));
    colored->setPalette(p);
}

void TfrmConnectionEditor::SetChooser(TChooser AChooser)
{
    FChooser = AChooser;
    ui->kvComboEditParam->SetEditType(TKvComboEdit::etSimple);
    ui->kvComboEditParam->Button()->setVisible(AChooser != chNone);
}

void TfrmConnectionEditor::SetConnStr(const QString& AValue)
{
    FConnStr = AValue;
    ui->kvComboEditParam->SetText(AValue);
}

void TfrmConnectionEditor::FillAliases()
{
    if (!FBDEExists)
        throw EKvException(KvConnectionEditorMsg::NoBDE);
    const QString typed = ui->cbxAlias->currentText();
    ui->cbxAlias->clear();
    ui->cbxAlias->addItems(Session().GetAliasNames());
    ui->cbxAlias->setCurrentIndex(-1);
    ui->cbxAlias->setEditText(typed);
}

void TfrmConnectionEditor::RemoveOfferedAliases()
{
    const QString typed = ui->cbxAlias->currentText();
    ui->cbxAlias->clear();
    ui->cbxAlias->setEditText(typed);
}

void TfrmConnectionEditor::SelectDialect(const QString& ADialect)
{
    ui->cbxSQLDialect->setCurrentIndex(ui->cbxSQLDialect->findText(ADialect));
}

void TfrmConnectionEditor::SetupType(const QString& AType, bool AByUser)
{
    ui->cbxTypeConnect->setCurrentIndex(ui->cbxTypeConnect->findText(AType));
    const QString dialect = AByUser ? QString() : FDescriptor->SQLDialect();
    auto selectDialect = [&](const QString& def) {
        ui->cbxSQLDialect->setEnabled(true);
        SelectDialect(dialect.isEmpty() ? def : dialect);
    };
    auto noDialect = [&] {
        ui->cbxSQLDialect->setCurrentIndex(-1);
        if (!AByUser)
            ui->cbxSQLDialect->setEnabled(false);
    };
    if (AType == KvConnectionType::BDE) {
        SetEditEnabled(ui->edtProject, false);
        SetEditEnabled(ui->kvComboEditParam, false);
        SetChooser(chNone);
        ui->cbxAutoCreateDB->setEnabled(false);
        selectDialect(QStringLiteral("ANSI SQL-92"));
    } else if (AType == KvConnectionType::ADO) {
        SetEditEnabled(ui->edtProject, false);
        SetEditEnabled(ui->kvComboEditParam, true);
        SetChooser(chADO);
        ui->cbxAutoCreateDB->setEnabled(false);
        selectDialect(QStringLiteral("ANSI SQL-92"));
    } else if (AType == KvConnectionType::IBX) {
        SetEditEnabled(ui->edtProject, true);
        ui->lblProject->setText(QStringLiteral("Набор символов"));
        ui->edtProject->setText(FDescriptor->Charset());
        SetEditEnabled(ui->kvComboEditParam, true);
        SetChooser(chNone);
        ui->cbxAutoCreateDB->setEnabled(false);
        selectDialect(QStringLiteral("Firebird 3.0"));
    } else if (AType == KvConnectionType::CORVEX) {
        SetEditEnabled(ui->edtProject, false);
        SetEditEnabled(ui->kvComboEditParam, true);
        SetChooser(chCorvex);
        ui->cbxAutoCreateDB->setEnabled(false);
        noDialect();
    } else if (AType == KvConnectionType::MINIWEB) {
        SetEditEnabled(ui->edtProject, true);
        ui->lblProject->setText(QStringLiteral("Проект"));
        ui->edtProject->setText(FDescriptor->Project());
        SetEditEnabled(ui->kvComboEditParam, true);
        SetChooser(chNone);
        ui->cbxAutoCreateDB->setEnabled(true);
        noDialect();
    } else if (AType == KvConnectionType::C1C83) {
        // The edit is open for this type too, so it shows and keeps the connection's project as
        // for MINIWEB: an edit that showed another type's text, or nothing, over a stored project
        // and dropped what was typed into it would mislead the user.
        SetEditEnabled(ui->edtProject, true);
        ui->lblProject->setText(QStringLiteral("Проект"));
        ui->edtProject->setText(FDescriptor->Project());
        SetEditEnabled(ui->kvComboEditParam, true);
        SetChooser(chFolder);
        ui->cbxAutoCreateDB->setEnabled(true);
        noDialect();
    }
    // Only BDE offers aliases to choose from; for the other types the alias is plain text.
    const bool plain = AType != KvConnectionType::BDE;
    if (plain && ui->cbxAlias->count() > 0)
        RemoveOfferedAliases();
    ui->cbxAlias->SetPlain(plain);
    if (!AByUser)
        ui->cbxAlias->setEditText(FDescriptor->Alias());
}

void TfrmConnectionEditor::PickType(int AIndex)
{
    const QString type = ui->cbxTypeConnect->itemText(AIndex);
    FDescriptor->SetConnectionType(type);
    if (type == KvConnectionType::BDE) {
        FDescriptor->SetParam(QString());
        ui->edtProject->clear();
        FillAliases();
    } else {
        FDescriptor->SetParam(ui->kvComboEditParam->Text());
        if (type == KvConnectionType::ADO)
            ui->edtProject->clear();
        else
            RemoveOfferedAliases();
    }
    SetupType(type, true);
    // A tunnel sends the connection's own pair whatever its kind: the edits show what goes.
    ShowLogonPair();
}

bool KvLogsOnWithOwnPair(const TKvConnectionDescriptor* AConnection)
{
    return AConnection->AuthType() == atSharedName || AConnection->ConnectionType() == KvConnectionType::MINIWEB
           || AConnection->ConnectionType() == KvConnectionType::C1C83;
}

void TfrmConnectionEditor::PickAuthType(int AIndex)
{
    if (AIndex == 0) {
        SetEditEnabled(ui->edtLogin, true);
        SetEditEnabled(ui->edtPassword, true);
    } else {
        SetEditEnabled(ui->edtLogin, false);
        SetEditEnabled(ui->edtPassword, false);
        ui->edtLogin->setText(FLogin);
        ui->edtPassword->setText(FPassword);
        FDescriptor->SetLogin(FLogin);
        FDescriptor->SetPassword(FPassword);
    }
    FDescriptor->SetAuthType(static_cast<TAuthorizationType>(AIndex));
}

void TfrmConnectionEditor::ShowLogonPair()
{
    // The pair the connection logs on with: its own, or the user's (the editor's Login and
    // Password); only its own can be typed, and only "Под общим именем".
    const bool shared = FDescriptor->AuthType() == atSharedName;
    SetEditEnabled(ui->edtLogin, shared);
    SetEditEnabled(ui->edtPassword, shared);
    const bool own = KvLogsOnWithOwnPair(FDescriptor);
    ui->edtLogin->setText(own ? FDescriptor->Login() : FLogin);
    ui->edtPassword->setText(own ? FDescriptor->Password() : FPassword);
}

void TfrmConnectionEditor::InitNew()
{
    if (!FBDEExists) {
        FDescriptor->SetConnectionType(KvConnectionType::ADO);
        SetupType(KvConnectionType::ADO, true);
        ui->cbxTypeConnect->setCurrentIndex(ui->cbxTypeConnect->findText(KvConnectionType::ADO));
    }
}

void TfrmConnectionEditor::Init(const TKvConnectionDescriptor* ADescriptor)
{
    if (!ADescriptor)
        return;
    KvCopyConnectionDescriptor(ADescriptor, FDescriptor);
    FOldAlias = ADescriptor->Alias();
    ShowLogonPair();
    ui->cbxActive->setChecked(ADescriptor->Active());
    ui->cbxAutoCreateDB->setChecked(ADescriptor->AutoCreateDatabase());
    ui->cbxAuthType->setCurrentIndex(ADescriptor->AuthType() == atUserName ? 1 : 0);
    SetConnStr(ADescriptor->Param());
    SetupType(ADescriptor->ConnectionType(), false);
}

void TfrmConnectionEditor::DoCheckConnection()
{
    if (FOnCheckConnection)
        FOnCheckConnection(this);
}

void TfrmConnectionEditor::PromtADOConnectionString()
{
    QString text = FConnStr;
    if (KvPromptAdoConnectionString(text, this)) {
        SetConnStr(text);
        FDescriptor->SetParam(text);
    }
}

void TfrmConnectionEditor::PromtCorvexConnectionString()
{
    QString text = FConnStr;
    if (KvEditProviderConnection(text, FConnections, this)) {
        SetConnStr(text);
        FDescriptor->SetParam(text);
    }
}

void TfrmConnectionEditor::TryConnect()
{
    KvTryConnect(FDescriptor, FLogin, FPassword);
}

void TfrmConnectionEditor::CheckClose()
{
    if (FDescriptor->Alias().isEmpty())
        throw EKvException(KvConnectionEditorMsg::EmptyAlias);
    if (FOldAlias != FDescriptor->Alias())
        DoCheckConnection();
}

bool TfrmConnectionEditor::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched == this && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        QWidget* focus = QApplication::focusWidget();
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && focus && focus != this &&
            isAncestorOf(focus)) {
            key->accept();
            return true;
        }
    }
    return QDialog::eventFilter(AWatched, AEvent);
}

void TfrmConnectionEditor::done(int AResult)
{
    if (AResult == mrOk && !KvGuard([this] { CheckClose(); }, this))
        return;
    QDialog::done(AResult);
}
