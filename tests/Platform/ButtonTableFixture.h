#pragma once
// The button table "BUTTONS" of a window file, written from rows of caption, picture, hot key,
// procedure, type and code.
#include "foundation/KvIniFile.h"

#include <QList>
#include <QStringList>

inline void WriteButtonTable(TKvIniFile& AIni, const QList<QStringList>& AButtons)
{
    AIni.WriteInteger("BUTTONS", "RecordCount", AButtons.size());
    for (int i = 0; i < AButtons.size(); ++i) {
        const QString s = QStringLiteral("BUTTONS_%1").arg(i);
        const QStringList& b = AButtons[i];
        AIni.WriteString(s, "Caption", b[0]);
        AIni.WriteString(s, "PicName", b[1]);
        AIni.WriteString(s, "HotKey", b[2]);
        AIni.WriteString(s, "ProcName", b[3]);
        AIni.WriteString(s, "Type", b[4]);
        AIni.WriteString(s, "Code", b[5]);
    }
}
