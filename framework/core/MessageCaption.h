#pragma once
// The caption of the program's message boxes: the program's title (TApplication::SetTitle sets
// it), else the program's name. The dialog service captions its plain messages with it, whichever
// service is installed.
#include <QString>

QString MessageCaption();
// An empty caption goes back to the program's name.
void SetMessageCaption(const QString& ACaption);
