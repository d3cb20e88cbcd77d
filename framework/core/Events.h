#pragma once
// Event types: public std::function members, empty when not set; KvBind for method handlers.
#include <QPointer>
#include <QString>
#include <functional>
#include <type_traits>

class QObject;

using TNotifyEvent = std::function<void(QObject* Sender)>;
using TCloseQueryEvent = std::function<void(QObject* Sender, bool& CanClose)>;
using TProgressEvent = std::function<void(QObject* Sender, qint64 Current, qint64 Max, const QString& Text)>;
using TExceptionEvent = std::function<void(QObject* Sender, const std::exception& E)>;

namespace kvdetail {
template <typename T, typename R, typename... Args>
std::function<R(Args...)> BindMember(T* obj, R (T::*method)(Args...))
{
    QPointer<T> guard(obj);
    return [guard, method](Args... args) -> R {
        if (!guard) {
            if constexpr (std::is_void_v<R>)
                return;
            else
                return R();
        }
        return (guard.data()->*method)(std::forward<Args>(args)...);
    };
}
} // namespace kvdetail

// A handler calling obj->method that does nothing (returns R()) once obj is gone:
//   Button->OnClick = KvBind(this, &TMyForm::ButtonClick);
template <typename T, typename U, typename R, typename... Args>
std::function<R(Args...)> KvBind(T* obj, R (U::*method)(Args...))
{
    static_assert(std::is_base_of_v<U, T>, "KvBind: the method must belong to the object's class");
    return kvdetail::BindMember<U, R, Args...>(static_cast<U*>(obj), method);
}
