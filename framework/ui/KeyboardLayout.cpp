#include "framework/ui/KeyboardLayout.h"

#include <QGuiApplication>

#ifdef KV_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace {

#ifdef KV_HAVE_X11
Display* XDisplay()
{
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// The layouts named by the keyboard's symbols, e.g. "pc+us+ru:2+inet(evdev)+group(alt_shift_toggle)":
// each part after the first that is a layout (not "inet", "group", ...) with its group number after
// ":" (the first group when none is given).
QStringList LayoutsOfSymbols(const QString& ASymbols)
{
    static const QStringList notLayouts = {QStringLiteral("pc"),    QStringLiteral("inet"),  QStringLiteral("group"),
                                           QStringLiteral("level3"), QStringLiteral("ctrl"), QStringLiteral("compose"),
                                           QStringLiteral("terminate"), QStringLiteral("keypad"), QStringLiteral("altwin"),
                                           QStringLiteral("capslock"), QStringLiteral("srvr_ctrl"), QStringLiteral("lv3"),
                                           QStringLiteral("eurosign"), QStringLiteral("kpdl")};
    QStringList groups;
    const QStringList parts = ASymbols.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        QString name = part.section(QLatin1Char(':'), 0, 0);
        const int group = part.contains(QLatin1Char(':')) ? part.section(QLatin1Char(':'), 1).toInt() : 1;
        name = name.section(QLatin1Char('('), 0, 0);
        if (name.isEmpty() || notLayouts.contains(name) || group < 1 || group > 4)
            continue;
        while (groups.size() < group)
            groups << QString();
        if (groups.at(group - 1).isEmpty())
            groups[group - 1] = name;
    }
    while (!groups.isEmpty() && groups.constLast().isEmpty())
        groups.removeLast();
    return groups;
}
#endif

} // namespace

QStringList KvKeyboardLayouts()
{
#ifdef KV_HAVE_X11
    Display* display = XDisplay();
    if (!display)
        return {};
    XkbDescPtr keyboard = XkbAllocKeyboard();
    if (!keyboard)
        return {};
    QStringList layouts;
    if (XkbGetNames(display, XkbSymbolsNameMask | XkbGroupNamesMask, keyboard) == Success && keyboard->names) {
        if (keyboard->names->symbols != None) {
            if (char* symbols = XGetAtomName(display, keyboard->names->symbols)) {
                layouts = LayoutsOfSymbols(QString::fromLatin1(symbols));
                XFree(symbols);
            }
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return layouts;
#else
    return {};
#endif
}

int KvKeyboardGroup()
{
#ifdef KV_HAVE_X11
    Display* display = XDisplay();
    if (!display)
        return -1;
    XkbStateRec state;
    if (XkbGetState(display, XkbUseCoreKbd, &state) != Success)
        return -1;
    return int(state.group);
#else
    return -1;
#endif
}

bool KvLockKeyboardGroup(int AGroup)
{
#ifdef KV_HAVE_X11
    Display* display = XDisplay();
    if (!display || AGroup < 0 || AGroup >= KvKeyboardLayouts().size())
        return false;
    if (!XkbLockGroup(display, XkbUseCoreKbd, unsigned(AGroup)))
        return false;
    XSync(display, False);
    return true;
#else
    Q_UNUSED(AGroup);
    return false;
#endif
}
