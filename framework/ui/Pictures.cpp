#include "framework/ui/Pictures.h"

#include "framework/core/Logging.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace {

struct TCursorFile {
    QString Path;
    int X = 0;
    int Y = 0;
};

QMutex gPicturesMutex;

// Upper-case name -> resource path, read once.
const QHash<QString, QString>& PictureIndex()
{
    static const QHash<QString, QString> index = [] {
        QHash<QString, QString> h;
        const QDir dir(QStringLiteral(":/kv/pictures"));
        for (const QString& f : dir.entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name))
            h.insert(f.left(f.size() - 4).toUpper(), dir.filePath(f));
        return h;
    }();
    return index;
}

const QHash<QString, TCursorFile>& CursorIndex()
{
    static const QHash<QString, TCursorFile> index = [] {
        QHash<QString, TCursorFile> h;
        static const QRegularExpression re(QStringLiteral(R"(^(.+)_(\d+)_(\d+)\.png$)"),
                                           QRegularExpression::CaseInsensitiveOption);
        const QDir dir(QStringLiteral(":/kv/cursors"));
        for (const QString& f : dir.entryList(QDir::Files, QDir::Name)) {
            const auto m = re.match(f);
            if (m.hasMatch())
                h.insert(m.captured(1).toUpper(), TCursorFile{dir.filePath(f), m.captured(2).toInt(), m.captured(3).toInt()});
        }
        return h;
    }();
    return index;
}

void WarnOnce(const QString& kind, const QString& name)
{
    static QSet<QString> warned;
    QMutexLocker lock(&gPicturesMutex);
    const QString key = kind + QLatin1Char(':') + name.toUpper();
    if (warned.contains(key))
        return;
    warned.insert(key);
    qCWarning(lcKvUi).noquote() << "no" << kind << name;
}

} // namespace

bool HasPicture(const QString& name) { return PictureIndex().contains(name.toUpper()); }

QPixmap Picture(const QString& name)
{
    const QString path = PictureIndex().value(name.toUpper());
    if (path.isEmpty()) {
        WarnOnce(QStringLiteral("picture"), name);
        return QPixmap();
    }
    return QPixmap(path);
}

QCursor Cursor(const QString& name)
{
    const auto& index = CursorIndex();
    auto it = index.constFind(name.toUpper());
    if (it == index.constEnd()) {
        WarnOnce(QStringLiteral("cursor"), name);
        return QCursor();
    }
    return QCursor(QPixmap(it->Path), it->X, it->Y);
}
