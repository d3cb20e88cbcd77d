#include "framework/ui/WindowTitle.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QScreen>
#include <QStyle>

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
    if (auto* box = qobject_cast<QMessageBox*>(AWindow)) {
        // A message box gives itself a fixed size from its layout as it is shown, and only a
        // little room for a title in the plain font: a strut in its layout makes that size
        // wide enough. Qt keeps a message box within the screen less 480 pixels (at most 1000;
        // the whole width of a screen up to 1024 pixels wide), so the strut stays within that.
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        if (!grid || box->property("kvTitleStrut").toBool())
            return;
        if (const QScreen* screen = box->screen()) {
            const int width = screen->availableGeometry().width();
            need = qMin(need, width <= 1024 ? width : qMin(width - 480, 1000));
        }
        box->setProperty("kvTitleStrut", true);
        grid->addItem(new QSpacerItem(need, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                      grid->columnCount());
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
