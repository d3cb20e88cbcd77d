#pragma once
// "menu.ini" of a test configuration folder: the main menu's rows in order.
#include "framework/testsupport/ConfigFolderBuilder.h"

#include <QList>
#include <QString>

// One menu row; the description, when given, is its one line.
struct TFixtureMenuRow {
    QString Group;
    QString Name;
    QString RunType;
    QString File;
    int Code = 0;
    QString Switches;
    QString Parameter;
    QString Description = {};
};

// Writes "menu.ini" with the rows in order.
inline void WriteMenu(TConfigFolderBuilder& ACfg, const QList<TFixtureMenuRow>& ARows)
{
    TConfigFile& f = ACfg.File(QStringLiteral("menu.ini"));
    f.Section(QStringLiteral("MAIN_MENU")).Key(QStringLiteral("RecordCount"), QString::number(ARows.size()));
    for (int i = 0; i < ARows.size(); ++i) {
        const TFixtureMenuRow& r = ARows[i];
        TConfigFile& row = f.Section(QStringLiteral("MAIN_MENU_%1").arg(i))
                               .Key(QStringLiteral("Group"), r.Group)
                               .Key(QStringLiteral("Name"), r.Name)
                               .Key(QStringLiteral("RunType"), r.RunType)
                               .Key(QStringLiteral("File"), r.File)
                               .Key(QStringLiteral("FileUsing"), QStringLiteral("0"))
                               .Key(QStringLiteral("Code"), QString::number(r.Code))
                               .Key(QStringLiteral("Switches"), r.Switches)
                               .Key(QStringLiteral("Description_Lines"),
                                    r.Description.isEmpty() ? QStringLiteral("0") : QStringLiteral("1"))
                               .Key(QStringLiteral("Description"), QString());
        if (!r.Description.isEmpty())
            row.Key(QStringLiteral("Description_Line_0"), r.Description);
        row.Key(QStringLiteral("Parameter"), r.Parameter);
    }
}
