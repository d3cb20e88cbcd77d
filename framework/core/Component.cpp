#include "framework/core/Component.h"

#include "framework/core/Exception.h"
#include "framework/core/FrameworkMessages.h"

#include <QMetaObject>

TComponent::TComponent(QObject* owner) : QObject(owner) {}

TComponent::~TComponent() = default;

bool TComponent::IsValidName(const QString& name)
{
    if (name.isEmpty())
        return true;
    if (name.at(0).isDigit())
        return false;
    for (QChar c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}

void TComponent::CheckName(const QObject* obj, const QString& name)
{
    if (!IsValidName(name))
        throw EKvException(msg::InvalidComponentName.arg(name));
    if (name.isEmpty() || !obj->parent())
        return;
    for (const QObject* sibling : obj->parent()->children())
        if (sibling != obj && sibling->objectName().compare(name, Qt::CaseInsensitive) == 0)
            throw EKvException(msg::DuplicateComponentName.arg(name));
}

void TComponent::SetName(const QString& name)
{
    if (name == objectName())
        return;
    CheckName(this, name);
    setObjectName(name);
}

QString TComponent::ClassName() const { return QString::fromLatin1(metaObject()->className()); }

int TComponent::ComponentCount() const
{
    int n = 0;
    for (QObject* c : children())
        if (qobject_cast<TComponent*>(c))
            ++n;
    return n;
}

TComponent* TComponent::Components(int index) const
{
    int n = 0;
    for (QObject* c : children())
        if (auto comp = qobject_cast<TComponent*>(c)) {
            if (n == index)
                return comp;
            ++n;
        }
    throw EKvException(msg::ListIndexError.arg(index));
}

QObject* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (QObject* c : children())
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

void TComponent::DestroyComponents()
{
    // Newest first, as the children would go anyway; a child deleting a sibling is fine.
    while (!children().isEmpty())
        delete children().last();
}

QObject* FindComponent(const QObject* root, const QString& name)
{
    if (!root || name.isEmpty())
        return nullptr;
    for (QObject* c : root->children())
        if (c->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return c;
    for (QObject* c : root->children())
        if (QObject* found = FindComponent(c, name))
            return found;
    return nullptr;
}
