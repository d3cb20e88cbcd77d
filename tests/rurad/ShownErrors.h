#pragma once
// The errors that would reach the program's exception display, collected while the object lives.
#include "framework/core/Application.h"
#include "framework/core/Exception.h"

#include <QStringList>

class TShownErrors {
public:
    TShownErrors()
    {
        Application()->OnException = [this](QObject*, const std::exception& e) {
            const auto* ex = dynamic_cast<const Exception*>(&e);
            Messages << (ex ? ex->Message() : QString::fromUtf8(e.what()));
            // What the error window shows under "Подробно" beside the message.
            const auto* kv = dynamic_cast<const EKvException*>(&e);
            Details << (kv ? kv->InfoContext().join(QLatin1Char('\n')) : QString());
        };
    }
    ~TShownErrors() { Application()->OnException = nullptr; }
    TShownErrors(const TShownErrors&) = delete;
    TShownErrors& operator=(const TShownErrors&) = delete;
    QStringList Messages;
    QStringList Details;
};
