#include "foundation/controls/KvComboEdit.h"
#include "framework/core/Application.h"

#include "foundation/controls/KvDateDlg.h"
#include "foundation/controls/KvUtilsUi.h"
#include "foundation/KvUtils.h"
#include "framework/text/FormatSettings.h"

#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

TKvComboEdit::TKvComboEdit(QWidget* AOwner) : QFrame(AOwner)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setLineWidth(0);
    setMinimumSize(20, 20);
    resize(140, 20);
    setFocusPolicy(Qt::NoFocus);
    FLabel = new QLabel(AOwner);
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setObjectName(QStringLiteral("Label"));
    FLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    FLabel->setVisible(false);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("Edit"));
    FEdit->installEventFilter(this);
    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("Button"));
    FButton->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(FEdit);
    KvConnect(FButton, &QToolButton::clicked, this, [this](bool) { Execute(FButton); });
    KvConnect(FEdit, &QLineEdit::textChanged, this, [this](const QString&) {
        if (OnChange)
            OnChange(this);
    });
    LayoutEdit();
}

TKvComboEdit::~TKvComboEdit()
{
    delete FLabel.data();
}

void TKvComboEdit::LayoutEdit()
{
    FEdit->setGeometry(0, 0, qMax(0, width() - 20), height());
    FButton->setGeometry(width() - 20, 0, 20, height());
}

void TKvComboEdit::resizeEvent(QResizeEvent* AEvent)
{
    QFrame::resizeEvent(AEvent);
    LayoutEdit();
    PlaceLabel();
}

void TKvComboEdit::moveEvent(QMoveEvent* AEvent)
{
    QFrame::moveEvent(AEvent);
    PlaceLabel();
}

void TKvComboEdit::changeEvent(QEvent* AEvent)
{
    QFrame::changeEvent(AEvent);
    if (AEvent->type() == QEvent::ParentChange && FLabel) {
        FLabel->setParent(parentWidget());
        FLabel->setVisible(FShowen && !FLabel->text().isEmpty());
        PlaceLabel();
    }
}

void TKvComboEdit::focusInEvent(QFocusEvent* AEvent)
{
    QFrame::focusInEvent(AEvent);
    FEdit->setFocus();
}

bool TKvComboEdit::eventFilter(QObject* AObject, QEvent* AEvent)
{
    if (AObject == FEdit) {
        // A disabled edit takes no double click (its events still pass this filter).
        if (AEvent->type() == QEvent::MouseButtonDblClick && FEdit->isEnabled()) {
            KvGuard([this] { Execute(FEdit); }, this);
            return true;
        }
        if (AEvent->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                (key->modifiers() & Qt::ControlModifier)) {
                FButton->click();
                return true;
            }
        }
    }
    return QFrame::eventFilter(AObject, AEvent);
}

void TKvComboEdit::SetEditType(TEditType AValue)
{
    FEditType = AValue;
    QPalette pal = FEdit->palette();
    switch (AValue) {
    case etSimple:
        return;
    case etComplex:
        FButton->setIcon(KvPicture(QStringLiteral("EDIT_COMPLEX")));
        FEdit->setInputMask(QString());
        pal.setColor(QPalette::Base, palette().color(QPalette::Button));
        break;
    case etDate:
        FButton->setIcon(KvPicture(QStringLiteral("EDIT_DATE")));
        FEdit->setInputMask(KvDelphiMaskToQt(QStringLiteral("!99/99/0000;")));
        pal.setColor(QPalette::Base, palette().color(QPalette::Base));
        break;
    case etFile:
    case etDirectory:
        FButton->setIcon(KvPicture(QStringLiteral("EDIT_OPEN")));
        FEdit->setInputMask(QString());
        pal.setColor(QPalette::Base, palette().color(QPalette::Base));
        break;
    }
    FEdit->setPalette(pal);
}

QString TKvComboEdit::Text() const
{
    return KvMaskedText(FEdit);
}

void TKvComboEdit::SetText(const QString& AValue)
{
    FEdit->setText(AValue);
    // A text put in by the program shows from its start; Qt's line edit would show its end.
    FEdit->setCursorPosition(0);
}

QString TKvComboEdit::Caption() const
{
    return FLabel ? FLabel->text() : QString();
}

void TKvComboEdit::SetCaption(const QString& AValue)
{
    if (!FLabel)
        return;
    FLabel->setText(AValue);
    FLabel->setVisible(FShowen && !AValue.isEmpty() && FLabel->parentWidget());
    PlaceLabel();
}

void TKvComboEdit::SetLabelSpacing(int AValue)
{
    FLabelSpacing = AValue;
    PlaceLabel();
}

void TKvComboEdit::SetLabelPosition(TLabelPosition AValue)
{
    FLabelPosition = AValue;
    PlaceLabel();
}

void TKvComboEdit::PlaceLabel()
{
    if (!FLabel)
        return;
    const int w = (FLabel->text().size() + 1) * KvCalculateLetterWidth(FLabel->font());
    const int h = KvCalculateLetterHeight(FLabel->font());
    FLabel->resize(w, h);
    const QRect r = geometry();
    switch (FLabelPosition) {
    case lpAbove:
        FLabel->move(r.left(), r.top() - h - FLabelSpacing);
        FLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    case lpBelow:
        FLabel->move(r.left(), r.top() + r.height() + FLabelSpacing);
        FLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    case lpLeft:
        // The caption ends at the edit; its room begins no further left than its parent's edge.
        if (r.left() - w - FLabelSpacing < 0 && r.left() - FLabelSpacing > 0)
            FLabel->resize(r.left() - FLabelSpacing, h);
        FLabel->move(r.left() - FLabel->width() - FLabelSpacing, r.top() + 2);
        FLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
        break;
    case lpRight:
        FLabel->move(r.left() + r.width() + FLabelSpacing, r.top() + 2);
        FLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        break;
    }
}

void TKvComboEdit::SetEnabled(bool AValue)
{
    FEnabled = AValue;
    FEdit->setEnabled(AValue);
    FButton->setEnabled(AValue);
    QPalette pal = FEdit->palette();
    pal.setColor(QPalette::Base, palette().color(AValue ? QPalette::Base : QPalette::Button));
    FEdit->setPalette(pal);
}

void TKvComboEdit::SetShowen(bool AValue)
{
    FShowen = AValue;
    if (FLabel)
        FLabel->setVisible(AValue && !FLabel->text().isEmpty());
    FEdit->setVisible(AValue);
    FButton->setVisible(AValue);
    setVisible(AValue);
}

QString TKvComboEdit::ResolvedPath(const QString& APath)
{
    return KvShownPath(APath);
}

void TKvComboEdit::Execute(QObject* Sender)
{
    QPointer<TKvComboEdit> self(this);
    if (BeforeChoose)
        BeforeChoose(Sender);
    if (!self)
        return;
    switch (FEditType) {
    case etDate: {
        TKvDateDialog dialog;
        TDateTime start = 0;
        if (!TryStrToDate(Text().trimmed(), start))
            start = Date();
        dialog.SetDate(start);
        dialog.SetUseTime(FUseTime);
        if (dialog.Execute() && self)
            FEdit->setText(DateToStr(dialog.Date()));
        break;
    }
    case etFile: {
        // The dialog starts in InitialDir with the edit's text as its file name: a file the edit
        // names with its folder opens in that folder with the file chosen. A path written with
        // the configuration's macros ("%REMOTE_PATH%reports\a.rtf") opens where it resolves.
        const QString current = ResolvedPath(Text().trimmed());
        const QString initial = ResolvedPath(FInitialDir);
        const QString start = current.isEmpty() ? initial
                              : QFileInfo(current).isAbsolute() || initial.isEmpty()
                                  ? current
                                  : QDir(initial).filePath(current);
        QString name;
        if (FSaveDialog) {
            // The owner asks whether to replace an existing file when it writes it.
            const QFileInfo info(start);
            const bool folderOnly = current.isEmpty() || info.isDir();
            name = Dialogs().SaveFileNameAskedByCaller(FFilter, folderOnly ? start : info.path(), QString(),
                                          folderOnly ? QString() : info.fileName());
        } else {
            name = Dialogs().OpenFileName(FFilter, start, QString());
        }
        if (!name.isEmpty() && self)
            FEdit->setText(name);
        break;
    }
    case etDirectory: {
        // The folder dialog starts at InitialDir (as it resolves), whatever folder the edit holds.
        const QString folder = Dialogs().SelectFolder(QStringLiteral("Выбор каталога"), ResolvedPath(FInitialDir));
        if (!folder.isEmpty() && self)
            FEdit->setText(folder);
        break;
    }
    default:
        if (OnExecute)
            OnExecute(Sender);
    }
    if (self && AfterChoose)
        AfterChoose(Sender);
}
