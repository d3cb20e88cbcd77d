#include "framework/core/MessageCaption.h"

#include <QCoreApplication>

namespace {
QString gCaption;
}

QString MessageCaption()
{
    if (!gCaption.isEmpty())
        return gCaption;
    return QCoreApplication::applicationName();
}

void SetMessageCaption(const QString& ACaption) { gCaption = ACaption; }
