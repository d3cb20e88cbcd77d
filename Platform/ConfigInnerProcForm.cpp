#include "Platform/ConfigInnerProcForm.h"

#include "Platform/ChooseMenuItem.h"
#include "data/KvMetaLink.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"

#include <QPushButton>

TConfigInnerProcForm::TConfigInnerProcForm(QWidget* AOwner) : QDialog(AOwner)
{
    setObjectName(QStringLiteral("ConfigInnerProcForm"));
    setWindowTitle(QStringLiteral("Настройка ссылки на окно"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(309, 91);
    FUi.KvMetaLink1 = new TKvMetaLink(this);
    FUi.Button1 = new QPushButton(QStringLiteral("Настроить ссылку"), this);
    FUi.Button1->setObjectName(QStringLiteral("Button1"));
    FUi.Button1->setGeometry(15, 14, 137, 25);
    FUi.Button2 = new QPushButton(QStringLiteral("Выбрать окно"), this);
    FUi.Button2->setObjectName(QStringLiteral("Button2"));
    FUi.Button2->setGeometry(159, 14, 137, 25);
    FUi.KvComPanel1 = new TKvComPanel(this);
    FUi.KvComPanel1->SetShowBtnAll(false);
    FUi.KvComPanel1->setGeometry(0, 50, 309, 41);
    FUi.KvComPanel1->OnOkClick = [this](QObject*) {
        KvGuard([this] {
            KvComPanel1OkClick();
            done(mrOk);
        });
    };
    KvConnect(FUi.Button1, &QPushButton::clicked, this, [this](bool) { Button1Click(); });
    KvConnect(FUi.Button2, &QPushButton::clicked, this, [this](bool) { Button2Click(); });
}

void TConfigInnerProcForm::Run(const QString& AFileName, const QString& ASectionName, const QString& AProcName)
{
    FFileName = AFileName;
    FSectionName = ASectionName;
    FProcName = AProcName;
    FSaved = false;
    {
        const TKvIniFile ini(AFileName);
        bool ok = false;
        FWindowID = ini.ReadString(ASectionName, QStringLiteral("WINDOW_ID"), QStringLiteral("-1")).trimmed().toInt(&ok);
        if (!ok)
            FWindowID = -1;
    }
    FUi.KvMetaLink1->LoadFromFile(AFileName, ASectionName);
    // The OK handler saves; a dialog closed with OK otherwise saves here.
    if (Dialogs().ExecModal(this) == mrOk && !FSaved)
        KvComPanel1OkClick();
}

void TConfigInnerProcForm::Button1Click()
{
    FUi.KvMetaLink1->EditLink();
}

void TConfigInnerProcForm::Button2Click()
{
    int code = FWindowID;
    if (TChooseMenuItem::Choose(code, FMenu, FProcName, true, this))
        FWindowID = code;
}

void TConfigInnerProcForm::KvComPanel1OkClick()
{
    // The link first: "WINDOW_ID" goes in afterwards so nothing older overwrites it.
    FUi.KvMetaLink1->SaveToFile(FFileName, FSectionName);
    TKvIniFile ini(FFileName);
    ini.WriteString(FSectionName, QStringLiteral("WINDOW_ID"), QString::number(FWindowID));
    ini.UpdateFile();
    FSaved = true;
}
