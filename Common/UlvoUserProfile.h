#pragma once
// The interface preferences of the workstation: fonts of the grids, edit dialogs and main menu,
// the record search's starting column and switches for window caching, button captions, the
// quick panel, the environment panel, quick search, local audit files and repeated calls.
#include "foundation/search/FindColumnType.h"
#include "framework/core/Component.h"
#include "framework/core/Graphics.h"

class QObject;

class TKvUlvoUserProfile : public TComponent {
    Q_OBJECT
public:
    explicit TKvUlvoUserProfile(QObject* owner = nullptr);
    ~TKvUlvoUserProfile() override;

    // Nothing when AFileName has no name part.
    virtual void LoadFromFile(const QString& AFileName, const QString& ASection);
    virtual void SaveToFile(const QString& AFileName, const QString& ASection);
    // The menu font becomes the font of menus drawn afterwards.
    void ActivateSets();
    // Shows the editor on this profile; true when it was applied with OK. Defined with the editor,
    // in Common/UlvoUserProfileEdit.cpp.
    bool EditComponent();

    TFont EditFont;
    TFont GridFont;
    TFindColumnType FindColumnType = fcLast;
    bool ShowEnvPanel = false;
    bool ShowButtonCaptions = false;
    bool FastWork = false;
    bool QuickPanelMode = false;
    QObject* QuickPanel = nullptr; // the main window's quick panel; not owned, not stored
    bool FastChoose = false;
    bool WriteLoglocal = false;
    TFont MenuFont;
    bool CloseWindowOnCall = false;

    // The stored words of TFindColumnType: "LAST", "CURRENT", "FIRST".
    static QString FindColumnTypeToString(TFindColumnType type);
    static bool StringToFindColumnType(const QString& text, TFindColumnType& type);
};
