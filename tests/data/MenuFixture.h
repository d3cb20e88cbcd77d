#pragma once
// "menu.ini" of a test configuration folder: the main menu's rows in order; the captions of the menu
// built from them.
#include "framework/testsupport/ConfigFolderBuilder.h"

#include <QAction>
#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringList>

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

// The captions of the main menu's groups and of each group's items ("-" for a separator,
// a "!" in front of disabled items).
inline QStringList MenuCaptions(QMenuBar* AMenuBar)
{
    QStringList result;
    if (!AMenuBar)
        return result;
    for (QAction* top : AMenuBar->actions()) {
        QStringList items;
        if (QMenu* menu = top->menu())
            for (QAction* a : menu->actions())
                items.append(a->isSeparator() ? QStringLiteral("-")
                                              : (a->isEnabled() ? QString() : QStringLiteral("!")) + a->text());
        result.append(top->text() + QStringLiteral(": ") + items.join(QStringLiteral(", ")));
    }
    return result;
}
