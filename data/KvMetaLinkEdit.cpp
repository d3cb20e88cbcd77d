#include "data/KvMetaLinkEdit.h"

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
    a->setToolTip(AHint);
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
    tbMain = new QToolBar(this);
    layout->addWidget(tbMain);
    grdParams = new TKvCoolDBGrid(this);
    grdParams->setObjectName(QStringLiteral("grdParams"));
    grdParams->setContextMenuPolicy(Qt::ActionsContextMenu);
    layout->addWidget(grdParams, 1);
    pnlButtons = new TKvComPanel(this);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    pnlButtons->SetShowBtnAll(false);
    layout->addWidget(pnlButtons);

    actAdd = NewAction(this, "actAdd", QStringLiteral("Добавить строку"), QStringLiteral("Добавить еще строку"),
                       QKeySequence(Qt::SHIFT | Qt::Key_F2));
    actDelete = NewAction(this, "actDelete", QStringLiteral("Удалить строку"), QStringLiteral("Удалить текущую строку"),
                          QKeySequence(Qt::Key_F8));
    actClear = NewAction(this, "actClear", QStringLiteral("Удалить все"), QStringLiteral("Удалить все строки"),
                         QKeySequence(Qt::SHIFT | Qt::Key_F8));
    actUp = NewAction(this, "actUp", QStringLiteral("Строку вверх"), QStringLiteral("Поднять строку вверх"),
                      QKeySequence(Qt::CTRL | Qt::Key_Up));
    actDown = NewAction(this, "actDown", QStringLiteral("Строку вниз"), QStringLiteral("Опустить строку вниз"),
                        QKeySequence(Qt::CTRL | Qt::Key_Down));
    for (QAction* a : {actAdd, actDelete, actClear, actUp, actDown}) {
        tbMain->addAction(a);
        grdParams->addAction(a);
    }
    KvConnect(actAdd, &QAction::triggered, this, [this](auto&&...) { grdParams->AddLine(); });
    KvConnect(actDelete, &QAction::triggered, this, [this](auto&&...) { grdParams->DeleteLine(); });
    KvConnect(actClear, &QAction::triggered, this, [this](auto&&...) { grdParams->DeleteAll(); });
    KvConnect(actUp, &QAction::triggered, this, [this](auto&&...) { grdParams->MoveLineUp(); });
    KvConnect(actDown, &QAction::triggered, this, [this](auto&&...) { grdParams->MoveLineDown(); });
}

void TfrmMetaLinkEdit::Prepare(const TKvMetaLink* ALink)
{
    KvPrepareLinkGrid(grdParams, 20, QStringList(), KvMetaLinkSwitchLines());
    QList<TKvLinkParameterItems> items;
    for (int i = 0; i < ALink->MetaParameters().Count(); ++i) {
        const TKvMetaParameter* p = ALink->MetaParameters().Items(i);
        items.append({p->ParamName, KvParamTypeWord(p->ParamType), p->ParamFieldFrom, p->ParamFieldTo,
                      KvParamSignWord(p->ParamSign), p->ParamValue, p->ParamSwitch});
    }
    KvFillLinkGrid(grdParams, items);
    // The form opens wide enough for every column, as far as the screen allows.
    KvWidenToShowColumns(this, grdParams);
}

void TfrmMetaLinkEdit::Apply(TKvMetaLink* ALink)
{
    TKvMetaParameters& list = ALink->MetaParameters();
    list.ParamsClear();
    for (const TKvLinkParameterItems& p : KvReadLinkGrid(grdParams))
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
