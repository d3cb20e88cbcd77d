#include "rurad/KvProviderConnectionEditor.h"

#include "data/KvConnectionList.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/KvUtils.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/text/StringList.h"
#include "rurad/KvClientCorvexProvider.h"

#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QVBoxLayout>

void TKvDropDownComboBox::showPopup()
{
    if (OnDropDown && !OnDropDown())
        return;
    QComboBox::showPopup();
}

QStringList KvSplitProviderConnectionString(const QString& AText)
{
    QStringList items;
    QString current;
    bool quoted = false;
    bool any = false;
    for (const QChar c : AText) {
        if (c == QLatin1Char('"')) {
            quoted = !quoted;
            any = true;
            continue;
        }
        if (!quoted && (c == QLatin1Char(';') || c.isSpace())) {
            if (any)
                items << current;
            current.clear();
            any = false;
            continue;
        }
        current += c;
        any = true;
    }
    if (any)
        items << current;
    return items;
}

namespace {
QString Without(const QString& AItem, const QString& AName)
{
    QString s = AItem;
    s.remove(AName, Qt::CaseInsensitive);
    return s.trimmed();
}
} // namespace

TfrmProviderConnectionEditor::TfrmProviderConnectionEditor(TKvConnectionList* AConnections, QWidget* AParent)
    : QDialog(AParent), FConnections(AConnections)
{
    setObjectName(QStringLiteral("frmProviderConnectionEditor"));
    setWindowTitle(QStringLiteral("Подключение к провайдеру"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("ProgID"), this));
    auto* row = new QHBoxLayout;
    FUi.cbxProgID = new TKvDropDownComboBox(this);
    FUi.cbxProgID->setObjectName(QStringLiteral("cbxProgID"));
    FUi.cbxProgID->setEditable(true);
    FUi.cbxProgID->setInsertPolicy(QComboBox::NoInsert);
    FUi.cbxProgID->setMaxVisibleItems(30);
    row->addWidget(FUi.cbxProgID, 1);
    FUi.btnEditProviderRetrievalCriteria = new QToolButton(this);
    FUi.btnEditProviderRetrievalCriteria->setObjectName(QStringLiteral("btnEditProviderRetrievalCriteria"));
    FUi.btnEditProviderRetrievalCriteria->setText(QStringLiteral("..."));
    row->addWidget(FUi.btnEditProviderRetrievalCriteria);
    layout->addLayout(row);
    FUi.cbxRemote = new QCheckBox(QStringLiteral("Удалённый"), this);
    FUi.cbxRemote->setObjectName(QStringLiteral("cbxRemote"));
    layout->addWidget(FUi.cbxRemote);
    layout->addWidget(new QLabel(QStringLiteral("Имя удалённого компьютера"), this));
    FUi.edtServerName = new QLineEdit(this);
    FUi.edtServerName->setObjectName(QStringLiteral("edtServerName"));
    layout->addWidget(FUi.edtServerName);
    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    layout->addWidget(FUi.KvComPanel1);
    FollowRemote();

    FUi.cbxProgID->OnDropDown = [this] { return KvGuard([this] { cbxProgIDDropDown(); }, this); };
    KvConnect(FUi.cbxRemote, &QCheckBox::clicked, this, [this](bool) { cbxRemoteClick(); });
    KvConnect(FUi.btnEditProviderRetrievalCriteria, &QToolButton::clicked, this,
              [this](bool) { btnEditProviderRetrievalCriteriaClick(); });
}

QString TfrmProviderConnectionEditor::GetConnectionString() const
{
    return QStringLiteral("ProgID=") + FUi.cbxProgID->currentText() + QStringLiteral("; ") + QStringLiteral("ServerName=")
           + FUi.edtServerName->text() + QStringLiteral("; ") + QStringLiteral("Remote=")
           + (FUi.cbxRemote->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
}

void TfrmProviderConnectionEditor::SetConnedctionString(const QString& AValue)
{
    const QStringList items = KvSplitProviderConnectionString(AValue);
    if (items.size() == 3) {
        // Every name is taken off in any letter case: the connection test reads the values so,
        // and a hand-written "remote=True" must not come back from the dialog as "Remote=False".
        FUi.cbxProgID->setEditText(Without(items.at(0), QStringLiteral("ProgID=")));
        FUi.edtServerName->setText(Without(items.at(1), QStringLiteral("ServerName=")));
        if (Without(items.at(2), QStringLiteral("Remote=")) == QLatin1String("True"))
            FUi.cbxRemote->setChecked(true);
    }
    FollowRemote();
}

void TfrmProviderConnectionEditor::FollowRemote()
{
    const bool remote = FUi.cbxRemote->isChecked();
    FUi.edtServerName->setEnabled(remote);
    QPalette p = FUi.edtServerName->palette();
    p.setColor(QPalette::Base, QApplication::palette().color(remote ? QPalette::Base : QPalette::Button));
    FUi.edtServerName->setPalette(p);
}

void TfrmProviderConnectionEditor::cbxRemoteClick()
{
    FollowRemote();
}

void TfrmProviderConnectionEditor::btnEditProviderRetrievalCriteriaClick()
{
    KvEditProviderRetrievalCriteria(FConnections, this);
}

void TfrmProviderConnectionEditor::cbxProgIDDropDown()
{
    const QString typed = FUi.cbxProgID->currentText();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restore = [&] {
        QApplication::restoreOverrideCursor();
        FUi.cbxProgID->setEditText(typed);
    };
    const QString key = FConnections ? FConnections->FindRegKey : QStringLiteral("ProgID");
    const QString name = FConnections ? FConnections->FindRegName : QString();
    const QString value = FConnections ? FConnections->FindRegValue : QStringLiteral("provider");
    try {
        FUi.cbxProgID->clear();
        const QString server = FUi.edtServerName->text().trimmed();
        QStringList found;
        if (FUi.cbxRemote->isChecked() && server.compare(KvComputerName(), Qt::CaseInsensitive) != 0) {
            for (const QString& id : KvRemoteRegisteredProviders(server, key, name, value).split(QLatin1Char('|')))
                if (!id.isEmpty())
                    found << id;
        } else {
            TStringList list;
            KvFindRegisteredProgIDs(&list, key, name, value);
            found = list.ToStringList();
        }
        found.sort(Qt::CaseInsensitive);
        FUi.cbxProgID->addItems(found);
    } catch (const std::exception& e) {
        restore();
        FUi.KvComPanel1->setFocus();
        throw Exception(ExceptionMessage(e));
    }
    restore();
}

TfrmProviderRetrievalCriteriaEditor::TfrmProviderRetrievalCriteriaEditor(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmProviderRetrievalCriteriaEditor"));
    setWindowTitle(QStringLiteral("Критерий поиска библиотек провайдеров"));
    auto* layout = new QVBoxLayout(this);
    auto edit = [this, layout](const char* name, const QString& label) {
        auto* l = new QLabel(label, this);
        l->setWordWrap(true);
        layout->addWidget(l);
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        layout->addWidget(e);
        return e;
    };
    FUi.edtRegKey = edit("edtRegKey", QStringLiteral("Ключ в ветке класса, по которому вести поиск (для корневой "
                                                     "ветки класса оставьте пустым)"));
    FUi.edtRegName = edit("edtRegName", QStringLiteral("Параметр, по которому вести поиск (для параметра по "
                                                       "умолчанию оставьте поле пустым)"));
    FUi.edtRegValue = edit("edtRegValue", QStringLiteral("Подстрока для поиска в значении праметра"));
    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->setObjectName(QStringLiteral("KvComPanel1"));
    layout->addWidget(FUi.KvComPanel1);
}

void TfrmProviderRetrievalCriteriaEditor::ShowCriteria(const TKvConnectionList& AConnections)
{
    FUi.edtRegKey->setText(AConnections.FindRegKey);
    FUi.edtRegName->setText(AConnections.FindRegName);
    FUi.edtRegValue->setText(AConnections.FindRegValue);
}

void TfrmProviderRetrievalCriteriaEditor::TakeCriteria(TKvConnectionList& AConnections) const
{
    AConnections.FindRegKey = FUi.edtRegKey->text();
    AConnections.FindRegName = FUi.edtRegName->text();
    AConnections.FindRegValue = FUi.edtRegValue->text();
}

bool KvEditProviderRetrievalCriteria(TKvConnectionList* AConnections, QWidget* AParent)
{
    if (!AConnections)
        return false;
    TfrmProviderRetrievalCriteriaEditor form(AParent);
    form.ShowCriteria(*AConnections);
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    form.TakeCriteria(*AConnections);
    return true;
}

bool KvEditProviderConnection(QString& AConnectionString, TKvConnectionList* AConnections, QWidget* AParent)
{
    TfrmProviderConnectionEditor form(AConnections, AParent);
    form.SetConnedctionString(AConnectionString);
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    AConnectionString = form.GetConnectionString();
    return true;
}
