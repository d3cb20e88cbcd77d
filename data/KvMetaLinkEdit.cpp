#include "data/KvMetaLinkEdit.h"
#include "framework/ui/PlainText.h"

#include "data/KvExtraLinkEdit.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/search/KvCoolDBGrid.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/ui/TableFit.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QAction* NewAction(QWidget* AOwner, const char* AName, const QString& ACaption, const QString& AHint,
                   const QKeySequence& AShortcut)
{
    auto* a = new QAction(ACaption, AOwner);
    a->setObjectName(QLatin1String(AName));
    a->setToolTip(KvPlainToolTip(AHint));
    a->setShortcut(AShortcut);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    return a;
}

} // namespace

TfrmMetaLinkEdit::TfrmMetaLinkEdit(QWidget* AParent) : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmMetaLinkEdit"));
    setWindowTitle(QStringLiteral("Параметры связи"));
    resize(643, 387);
    auto* layout = new QVBoxLayout(this);
    FUi.tbMain = new QToolBar(this);
    layout->addWidget(FUi.tbMain);
    FUi.grdParams = new TKvCoolDBGrid(this);
    FUi.grdParams->setObjectName(QStringLiteral("grdParams"));
    FUi.grdParams->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(FUi.grdParams, 1);
    FUi.pnlButtons = new TKvComPanel(this);
    FUi.pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    FUi.pnlButtons->SetShowBtnAll(false);
    // OK takes only values the configuration file can hold.
    FUi.pnlButtons->OnOkClick = [this](QObject*) {
        if (KvAcceptLinkGridTexts(FUi.grdParams))
            done(mrOk);
    };
    layout->addWidget(FUi.pnlButtons);

    FUi.actAdd = NewAction(this, "actAdd", QStringLiteral("Добавить строку"), QStringLiteral("Добавить еще строку"),
                       QKeySequence(Qt::SHIFT | Qt::Key_F2));
    FUi.actDelete = NewAction(this, "actDelete", QStringLiteral("Удалить строку"), QStringLiteral("Удалить текущую строку"),
                          QKeySequence(Qt::Key_F8));
    FUi.actClear = NewAction(this, "actClear", QStringLiteral("Удалить все"), QStringLiteral("Удалить все строки"),
                         QKeySequence(Qt::SHIFT | Qt::Key_F8));
    FUi.actUp = NewAction(this, "actUp", QStringLiteral("Строку вверх"), QStringLiteral("Поднять строку вверх"),
                      QKeySequence(Qt::CTRL | Qt::Key_Up));
    FUi.actDown = NewAction(this, "actDown", QStringLiteral("Строку вниз"), QStringLiteral("Опустить строку вниз"),
                        QKeySequence(Qt::CTRL | Qt::Key_Down));
    for (QAction* a : {FUi.actAdd, FUi.actDelete, FUi.actClear, FUi.actUp, FUi.actDown}) {
        FUi.tbMain->addAction(a);
        FUi.grdParams->addAction(a);
    }
    KvConnect(FUi.actAdd, &QAction::triggered, this, [this](auto&&...) { FUi.grdParams->AddLine(); });
    KvConnect(FUi.actDelete, &QAction::triggered, this, [this](auto&&...) { FUi.grdParams->DeleteLine(); });
    KvConnect(FUi.actClear, &QAction::triggered, this, [this](auto&&...) { FUi.grdParams->DeleteAll(); });
    KvConnect(FUi.actUp, &QAction::triggered, this, [this](auto&&...) { FUi.grdParams->MoveLineUp(); });
    KvConnect(FUi.actDown, &QAction::triggered, this, [this](auto&&...) { FUi.grdParams->MoveLineDown(); });
}

void TfrmMetaLinkEdit::Prepare(const TKvMetaLink* ALink)
{
    KvPrepareLinkGrid(FUi.grdParams, 20, QStringList(), KvMetaLinkSwitchLines());
    QList<TKvLinkParameterItems> items;
    for (int i = 0; i < ALink->MetaParameters().Count(); ++i) {
        const TKvMetaParameter* p = ALink->MetaParameters().Items(i);
        items.append({p->ParamName, KvParamTypeWord(p->ParamType), p->ParamFieldFrom, p->ParamFieldTo,
                      KvParamSignWord(p->ParamSign), p->ParamValue, p->ParamSwitch});
    }
    KvFillLinkGrid(FUi.grdParams, items);
    // The form opens wide enough for every column, as far as the screen allows.
    KvWidenToShowColumns(this, FUi.grdParams);
}

void TfrmMetaLinkEdit::Apply(TKvMetaLink* ALink)
{
    TKvMetaParameters& list = ALink->MetaParameters();
    list.ParamsClear();
    for (const TKvLinkParameterItems& p : KvReadLinkGrid(FUi.grdParams))
        list.AddMetaParameter(p.Name, KvParamTypeFromWord(p.TypeWord), p.FieldFrom, p.FieldTo, p.SignWord, p.Value,
                              p.Switch);
}

bool TKvMetaLink::EditLink()
{
    // The form holds its own rows: Cancel leaves the link as it was.
    TfrmMetaLinkEdit form;
    form.Prepare(this);
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    form.Apply(this);
    return true;
}
