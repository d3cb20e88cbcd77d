#include "framework/core/ShortCut.h"

#include <QHash>

namespace {

struct TKeyName {
    const char* Name;
    Qt::Key Key;
};

// The written names first; aliases are only read.
const TKeyName kKeyNames[] = {
    {"BkSp", Qt::Key_Backspace}, {"Tab", Qt::Key_Tab},       {"Esc", Qt::Key_Escape},
    {"Enter", Qt::Key_Return},   {"Space", Qt::Key_Space},   {"PgUp", Qt::Key_PageUp},
    {"PgDn", Qt::Key_PageDown},  {"End", Qt::Key_End},       {"Home", Qt::Key_Home},
    {"Left", Qt::Key_Left},      {"Up", Qt::Key_Up},         {"Right", Qt::Key_Right},
    {"Down", Qt::Key_Down},      {"Ins", Qt::Key_Insert},    {"Del", Qt::Key_Delete},
    {"Return", Qt::Key_Return},  {"Escape", Qt::Key_Escape}, {"Backspace", Qt::Key_Backspace},
    {"PgDown", Qt::Key_PageDown}, {"PageUp", Qt::Key_PageUp}, {"PageDown", Qt::Key_PageDown},
    {"Insert", Qt::Key_Insert},  {"Delete", Qt::Key_Delete},
};

bool KeyFromName(const QString& name, Qt::Key& key)
{
    for (const TKeyName& k : kKeyNames)
        if (name.compare(QLatin1String(k.Name), Qt::CaseInsensitive) == 0) {
            key = k.Key;
            return true;
        }
    if (name.size() == 1) {
        const QChar c = name.at(0).toUpper();
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            key = Qt::Key(Qt::Key_A + (c.unicode() - 'A'));
            return true;
        }
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            key = Qt::Key(Qt::Key_0 + (c.unicode() - '0'));
            return true;
        }
        return false;
    }
    if (name.size() >= 2 && name.size() <= 3 && name.at(0).toUpper() == QLatin1Char('F')) {
        bool ok = false;
        const int n = name.mid(1).toInt(&ok);
        if (ok && n >= 1 && n <= 12 && !name.mid(1).startsWith(QLatin1Char('0'))) {
            key = Qt::Key(Qt::Key_F1 + n - 1);
            return true;
        }
    }
    return false;
}

QString NameOfKey(int key)
{
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    for (const TKeyName& k : kKeyNames)
        if (k.Key == key)
            return QString::fromLatin1(k.Name);
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return QString(QChar('A' + (key - Qt::Key_A)));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return QString(QChar('0' + (key - Qt::Key_0)));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return QStringLiteral("F%1").arg(key - Qt::Key_F1 + 1);
    return QString();
}

} // namespace

QKeySequence TextToShortCut(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QKeySequence();
    Qt::KeyboardModifiers mods;
    QStringList parts = t.split(QLatin1Char('+'));
    // "Ctrl++" would leave empty parts: such text names no shortcut.
    const QString keyName = parts.takeLast().trimmed();
    for (const QString& p : parts) {
        const QString m = p.trimmed();
        Qt::KeyboardModifier mod;
        if (m.compare(QLatin1String("Ctrl"), Qt::CaseInsensitive) == 0)
            mod = Qt::ControlModifier;
        else if (m.compare(QLatin1String("Shift"), Qt::CaseInsensitive) == 0)
            mod = Qt::ShiftModifier;
        else if (m.compare(QLatin1String("Alt"), Qt::CaseInsensitive) == 0)
            mod = Qt::AltModifier;
        else
            return QKeySequence();
        if (mods.testFlag(mod))
            return QKeySequence();
        mods |= mod;
    }
    Qt::Key key;
    if (!KeyFromName(keyName, key))
        return QKeySequence();
    return QKeySequence(QKeyCombination(mods, key));
}

QString ShortCutToText(const QKeySequence& shortcut)
{
    if (shortcut.isEmpty())
        return QString();
    const QKeyCombination combo = shortcut[0];
    const QString name = NameOfKey(combo.key());
    if (name.isEmpty())
        return QString();
    QString out;
    const Qt::KeyboardModifiers mods = combo.keyboardModifiers();
    if (mods.testFlag(Qt::ShiftModifier))
        out += QLatin1String("Shift+");
    if (mods.testFlag(Qt::ControlModifier))
        out += QLatin1String("Ctrl+");
    if (mods.testFlag(Qt::AltModifier))
        out += QLatin1String("Alt+");
    return out + name;
}

QList<QKeySequence> ShortCutKeys(const QKeySequence& shortcut)
{
    if (shortcut.isEmpty())
        return {};
    QList<QKeySequence> keys{shortcut};
    const QKeyCombination combo = shortcut[0];
    if (combo.key() == Qt::Key_Return)
        keys << QKeySequence(QKeyCombination(combo.keyboardModifiers() | Qt::KeypadModifier, Qt::Key_Enter));
    return keys;
}
