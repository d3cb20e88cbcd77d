#include "Common/UlvoUserProfile.h"

#include "Common/CommonProcedures.h"
#include "foundation/KvIniFile.h"

#include <QApplication>
#include <QPalette>
#include <QFileInfo>
#include <QMenu>

namespace {

TFont DefaultFont()
{
    TFont f;
    f.Name = QStringLiteral("MS Sans Serif");
    f.Size = 8;
    return f;
}

} // namespace

TKvUlvoUserProfile::TKvUlvoUserProfile(QObject* owner)
    : TComponent(owner)
    , EditFont(DefaultFont())
    , GridFont(DefaultFont())
    , MenuFont(DefaultFont())
{
}

TKvUlvoUserProfile::~TKvUlvoUserProfile() = default;

QString TKvUlvoUserProfile::FindColumnTypeToString(TFindColumnType type)
{
    switch (type) {
    case fcSelected:
        return QStringLiteral("CURRENT");
    case fcFirst:
        return QStringLiteral("FIRST");
    case fcLast:
        break;
    }
    return QStringLiteral("LAST");
}

bool TKvUlvoUserProfile::StringToFindColumnType(const QString& text, TFindColumnType& type)
{
    for (TFindColumnType t : {fcLast, fcSelected, fcFirst})
        if (FindColumnTypeToString(t) == text) {
            type = t;
            return true;
        }
    return false;
}

void TKvUlvoUserProfile::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    if (QFileInfo(AFileName).fileName().isEmpty())
        return;
    TKvIniFile ini(AFileName);
    KvReadFont(ini, ASection, QStringLiteral("EDITFONT"), EditFont);
    KvReadFont(ini, ASection, QStringLiteral("GRIDFONT"), GridFont);
    KvReadFont(ini, ASection, QStringLiteral("MAINMENUFONT"), MenuFont);
    StringToFindColumnType(ini.ReadString(ASection, QStringLiteral("COLFINDTYPE"), QStringLiteral("LAST")), FindColumnType);
    ShowEnvPanel = ini.ReadBool(ASection, QStringLiteral("SHOWENVPANEL"), false);
    ShowButtonCaptions = ini.ReadBool(ASection, QStringLiteral("SHOWBUTTONCAPTONS"), false);
    FastWork = ini.ReadBool(ASection, QStringLiteral("FASTWORK"), false);
    QuickPanelMode = ini.ReadBool(ASection, QStringLiteral("QUICKPANELMODE"), true);
    FastChoose = ini.ReadBool(ASection, QStringLiteral("FASTCHOOSE"), false);
    WriteLoglocal = ini.ReadBool(ASection, QStringLiteral("WRITELOGLOCAL"), false);
    CloseWindowOnCall = ini.ReadBool(ASection, QStringLiteral("CLOSEWINDOWONCALL"), false);
}

void TKvUlvoUserProfile::SaveToFile(const QString& AFileName, const QString& ASection)
{
    if (QFileInfo(AFileName).fileName().isEmpty())
        return;
    TKvIniFile ini(AFileName);
    KvWriteFont(ini, ASection, QStringLiteral("GRIDFONT"), GridFont);
    KvWriteFont(ini, ASection, QStringLiteral("EDITFONT"), EditFont);
    KvWriteFont(ini, ASection, QStringLiteral("MAINMENUFONT"), MenuFont);
    ini.WriteString(ASection, QStringLiteral("COLFINDTYPE"), FindColumnTypeToString(FindColumnType));
    ini.WriteBool(ASection, QStringLiteral("FASTWORK"), FastWork);
    ini.WriteBool(ASection, QStringLiteral("SHOWBUTTONCAPTONS"), ShowButtonCaptions);
    ini.WriteBool(ASection, QStringLiteral("QUICKPANELMODE"), QuickPanelMode);
    ini.WriteBool(ASection, QStringLiteral("SHOWENVPANEL"), ShowEnvPanel);
    ini.WriteBool(ASection, QStringLiteral("FASTCHOOSE"), FastChoose);
    ini.WriteBool(ASection, QStringLiteral("WRITELOGLOCAL"), WriteLoglocal);
    ini.WriteBool(ASection, QStringLiteral("CLOSEWINDOWONCALL"), CloseWindowOnCall);
    ini.UpdateFile();
}

void TKvUlvoUserProfile::ActivateSets()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
    {
        QApplication::setFont(MenuFont.ToQFont(), "QMenu");
        QApplication::setFont(MenuFont.ToQFont(), "QMenuBar");
        // The menus' letters take the menu font's colour; a command that cannot be given keeps
        // its grey.
        for (const char* kind : {"QMenu", "QMenuBar"}) {
            QPalette palette = QApplication::palette(kind);
            const QColor colour = ColorToQColor(MenuFont.Color, palette);
            for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
                for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                    palette.setColor(group, role, colour);
            QApplication::setPalette(palette, kind);
        }
    }
}
