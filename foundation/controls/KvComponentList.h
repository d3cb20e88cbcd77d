#pragma once
// A list of components that it owns, telling its owner when one leaves it.
#include <QList>
#include <QObject>

#include <functional>

class TKvComponentList : public QObject {
    Q_OBJECT
public:
    // Sender and the index the component had in the list before it left.
    using TOnDeleting = std::function<void(QObject* Sender, int AIndex)>;

    explicit TKvComponentList(QObject* AOwner = nullptr) : QObject(AOwner) {}
    ~TKvComponentList() override;

    int Add(QObject* AComponent);
    // Takes the component out of the list without freeing it; fires OnDeleting.
    QObject* Extract(QObject* AComponent);
    // Frees the component at AIndex; no OnDeleting.
    void Delete(int AIndex);
    void Clear();
    int Count() const { return FItems.size(); }
    QObject* Items(int AIndex) const { return FItems.at(AIndex); }
    int IndexOf(QObject* AComponent) const { return FItems.indexOf(AComponent); }

    TOnDeleting OnDeleting;

private:
    void Notify(int AIndex);
    QList<QObject*> FItems;
};
