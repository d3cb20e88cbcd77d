#include "framework/ui/WindowTitle.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

// Widens each dialog to its title as it is shown: the event reaches the filter before the dialog
// places itself on the screen, so it is centred at its new width.
class TTitleFitter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* AObject, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Show && AObject->isWidgetType())
            if (auto* dialog = qobject_cast<QDialog*>(AObject); dialog && dialog->isWindow())
                KvFitWindowToTitle(dialog);
        return false;
    }
};

void InstallOnStart()
{
    InstallTitleFitting();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallOnStart)

int KvTitleBarWidth(const QString& ATitle)
{
    QString title = ATitle;
    title.remove(QStringLiteral("[*]"));
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);
    const int bar = qMax(QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight), QFontMetrics(font).height() + 4);
    return QFontMetrics(font).horizontalAdvance(title) + 5 * bar;
}

void KvFitWindowToTitle(QWidget* AWindow)
{
    if (!AWindow || !AWindow->isWindow() || AWindow->windowTitle().isEmpty() ||
        (AWindow->windowFlags() & Qt::FramelessWindowHint))
        return;
    int need = KvTitleBarWidth(AWindow->windowTitle());
    if (const QScreen* screen = AWindow->screen())
        need = qMin(need, screen->availableGeometry().width());
    // A message box sizes itself to its layout as it is shown, over any width given before: an
    // empty item as wide as the title in its layout keeps the room.
    if (auto* box = qobject_cast<QMessageBox*>(AWindow)) {
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        if (grid && !box->property("kvTitleRoom").toBool()) {
            box->setProperty("kvTitleRoom", true);
            const QMargins margins = grid->contentsMargins();
            grid->addItem(new QSpacerItem(need - margins.left() - margins.right(), 0, QSizePolicy::Fixed,
                                          QSizePolicy::Minimum),
                          0, 0, 1, std::max(1, grid->columnCount()));
        }
        return;
    }
    if (AWindow->width() >= need)
        return;
    if (AWindow->maximumWidth() < need)
        AWindow->setMaximumWidth(need);
    AWindow->setMinimumWidth(need);
    AWindow->resize(need, AWindow->height());
}

void InstallTitleFitting()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->property("kvTitleFitting").toBool())
        return;
    app->setProperty("kvTitleFitting", true);
    app->installEventFilter(new TTitleFitter(app));
}
