#pragma once
// TComponent: a QObject whose owner (its parent) frees it, with a name unique among the owner's
// components without case, a Tag and the list of owned components.
#include "framework/core/Events.h"

#include <QObject>
#include <QString>

class TComponent : public QObject {
    Q_OBJECT
public:
    explicit TComponent(QObject* owner = nullptr);
    ~TComponent() override;

    QObject* Owner() const { return parent(); }
    QString Name() const { return objectName(); }
    // An identifier (letters, digits, "_", not starting with a digit) unique among the owner's
    // children without case; an empty name is always allowed.
    void SetName(const QString& name);
    qint64 Tag() const { return FTag; }
    void SetTag(qint64 tag) { FTag = tag; }
    QString ClassName() const;

    // Owned components, in creation order.
    int ComponentCount() const;
    TComponent* Components(int index) const;
    // A direct child with this name, without case; nullptr when there is none.
    QObject* FindComponent(const QString& name) const;

    // Deletes the owned components now (a class whose children call back while dying calls this
    // first in its destructor).
    void DestroyComponents();
    void Free() { delete this; }
    // Deletes later, from the event loop: the only way to free a window or data set inside a pump.
    void Release() { deleteLater(); }

    static bool IsValidName(const QString& name);
    // Checks that name may be given to obj under its parent; raises EKvException otherwise.
    static void CheckName(const QObject* obj, const QString& name);

private:
    qint64 FTag = 0;
};

// A descendant of root (searched in depth) whose objectName equals name without case.
QObject* FindComponent(const QObject* root, const QString& name);

template <typename T>
T* FindComponent(const QObject* root, const QString& name)
{
    return qobject_cast<T*>(FindComponent(root, name));
}
