#pragma once
// Calls by name ("Component.Method", button procedures, run types): a typed registry filled by
//   KV_PUBLISH(TKvDBGrid, RunFind)
// in the class's .cpp. Find walks the QMetaObject chain, names compare without case. Calls are
// plain C++ calls, so an exception reaches the caller directly.
#include <QHash>
#include <QMap>
#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <type_traits>

template <typename Sig>
class TPublished;

template <typename R, typename... Args>
class TPublished<R(Args...)> {
public:
    using TInvoker = std::function<R(QObject*, Args...)>;
    using TCall = std::function<R(Args...)>;

    static void Register(const QMetaObject* mo, const QString& name, TInvoker invoker)
    {
        QMutexLocker lock(&Mutex());
        Registry()[QByteArray(mo->className())].insert(name.toUpper(), TEntry{name, std::move(invoker)});
    }

    // The method of obj's class or of a base class; empty when there is none. The call does
    // nothing (returns R()) once obj is gone.
    static TCall Find(QObject* obj, const QString& name)
    {
        if (!obj)
            return {};
        TInvoker f;
        if (!Lookup(obj->metaObject(), name, &f))
            return {};
        QPointer<QObject> guard(obj);
        return [guard, f](Args... args) -> R {
            if (!guard) {
                if constexpr (std::is_void_v<R>)
                    return;
                else
                    return R();
            }
            return f(guard.data(), std::forward<Args>(args)...);
        };
    }

    static bool Has(const QMetaObject* mo, const QString& name) { return Lookup(mo, name, nullptr); }

    // Every name callable on the class, sorted without case (for editors).
    static QStringList Names(const QMetaObject* mo)
    {
        QMutexLocker lock(&Mutex());
        QMap<QString, QString> names;
        for (; mo; mo = mo->superClass()) {
            auto it = Registry().constFind(QByteArray(mo->className()));
            if (it == Registry().constEnd())
                continue;
            for (const TEntry& e : *it)
                names.insert(e.Name.toUpper(), e.Name);
        }
        return names.values();
    }

private:
    struct TEntry {
        QString Name;
        TInvoker Invoker;
    };
    static bool Lookup(const QMetaObject* mo, const QString& name, TInvoker* out)
    {
        QMutexLocker lock(&Mutex());
        const QString key = name.toUpper();
        for (; mo; mo = mo->superClass()) {
            auto it = Registry().constFind(QByteArray(mo->className()));
            if (it == Registry().constEnd())
                continue;
            auto e = it->constFind(key);
            if (e != it->constEnd()) {
                if (out)
                    *out = e->Invoker;
                return true;
            }
        }
        return false;
    }
    static QHash<QByteArray, QHash<QString, TEntry>>& Registry()
    {
        static QHash<QByteArray, QHash<QString, TEntry>> registry;
        return registry;
    }
    static QMutex& Mutex()
    {
        static QMutex mutex;
        return mutex;
    }
};

namespace kvdetail {
template <typename M>
struct TMemberTraits;
template <typename B, typename R, typename... Args>
struct TMemberTraits<R (B::*)(Args...)> {
    using Base = B;
    template <typename C>
    static bool Publish(const QString& name, R (B::*method)(Args...))
    {
        TPublished<R(Args...)>::Register(&C::staticMetaObject, name, [method](QObject* obj, Args... args) -> R {
            return (static_cast<C*>(obj)->*method)(std::forward<Args>(args)...);
        });
        return true;
    }
};
} // namespace kvdetail

// Registers method (of C or of a base class) under C's class name.
template <typename C, typename M>
bool KvPublish(const QString& name, M method)
{
    static_assert(std::is_base_of_v<typename kvdetail::TMemberTraits<M>::Base, C>, "KV_PUBLISH: not a method of the class");
    return kvdetail::TMemberTraits<M>::template Publish<C>(name, method);
}

#define KV_PUBLISH(Class, Method)                                                                 \
    static const bool kvPublished_##Class##_##Method [[maybe_unused]] =                           \
        KvPublish<Class>(QStringLiteral(#Method), &Class::Method)
