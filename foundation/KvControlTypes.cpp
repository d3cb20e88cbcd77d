#include "foundation/KvControlTypes.h"

#include <QApplication>
#include <QFile>
#include <QHash>

// Key names and pictures of the controls.
QKeySequence KvHotKeyToShortCut(const QString& AText)
{
    static const QHash<QString, int> keys = {
        {"BKSP", Qt::Key_Backspace}, {"BACKSPACE", Qt::Key_Backspace}, {"TAB", Qt::Key_Tab},
        {"ESC", Qt::Key_Escape}, {"ESCAPE", Qt::Key_Escape}, {"ENTER", Qt::Key_Return},
        {"RETURN", Qt::Key_Return}, {"SPACE", Qt::Key_Space}, {"PGUP", Qt::Key_PageUp},
        {"PAGEUP", Qt::Key_PageUp}, {"PGDN", Qt::Key_PageDown}, {"PGDOWN", Qt::Key_PageDown},
        {"PAGEDOWN", Qt::Key_PageDown}, {"END", Qt::Key_End}, {"HOME", Qt::Key_Home},
        {"LEFT", Qt::Key_Left}, {"UP", Qt::Key_Up}, {"RIGHT", Qt::Key_Right}, {"DOWN", Qt::Key_Down},
        {"INS", Qt::Key_Insert}, {"INSERT", Qt::Key_Insert}, {"DEL", Qt::Key_Delete},
        {"DELETE", Qt::Key_Delete}};
    QString t = AText.trimmed().toUpper();
    if (t.isEmpty())
        return {};
    int mods = 0;
    for (;;) {
        if (t.startsWith("CTRL+")) { mods |= Qt::CTRL; t = t.mid(5); }
        else if (t.startsWith("SHIFT+")) { mods |= Qt::SHIFT; t = t.mid(6); }
        else if (t.startsWith("ALT+")) { mods |= Qt::ALT; t = t.mid(4); }
        else break;
    }
    int key = 0;
    if (keys.contains(t))
        key = keys.value(t);
    else if (t.size() == 1 && ((t[0] >= 'A' && t[0] <= 'Z') || (t[0] >= '0' && t[0] <= '9')))
        key = t[0].unicode();
    else if (t.startsWith('F') && t.size() <= 3) {
        bool ok = false;
        const int n = t.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12)
            key = Qt::Key_F1 + n - 1;
    }
    if (!key)
        return {};
    return QKeySequence(key | mods);
}

QIcon KvPicture(const QString& AName)
{
    const QString n = AName.trimmed().toUpper();
    if (n.isEmpty() || n == QLatin1String("NONE"))
        return {};
    const QString path = QStringLiteral(":/kv/pictures/%1.png").arg(n);
    if (QFile::exists(path))
        return QIcon(path);
    qWarning("Picture %s not found", qPrintable(AName));
    return {};
}

void KvBeep()
{
    QApplication::beep();
}

