#include "foundation/controls/KvComponentList.h"

TKvComponentList::~TKvComponentList()
{
    Clear();
}

int TKvComponentList::Add(QObject* AComponent)
{
    FItems.append(AComponent);
    // A component freed elsewhere leaves the list as if extracted.
    connect(AComponent, &QObject::destroyed, this, [this](QObject* gone) {
        const int index = FItems.indexOf(gone);
        if (index >= 0) {
            FItems.removeAt(index);
            Notify(index);
        }
    });
    return FItems.size() - 1;
}

QObject* TKvComponentList::Extract(QObject* AComponent)
{
    const int index = FItems.indexOf(AComponent);
    if (index < 0)
        return nullptr;
    disconnect(AComponent, &QObject::destroyed, this, nullptr);
    FItems.removeAt(index);
    Notify(index);
    return AComponent;
}

void TKvComponentList::Delete(int AIndex)
{
    QObject* item = FItems.takeAt(AIndex);
    disconnect(item, &QObject::destroyed, this, nullptr);
    delete item;
}

void TKvComponentList::Clear()
{
    while (!FItems.isEmpty())
        Delete(FItems.size() - 1);
}

void TKvComponentList::Notify(int AIndex)
{
    if (OnDeleting)
        OnDeleting(this, AIndex);
}
