#pragma once
// The editor of the user profile, "Настройка интерфейса": fonts of the grids, the edit dialogs and
// the main menu, the record search's starting column and the switches. The quick panel is edited
// by the main window's quick-panel editor, reached through TKvQuickPanelEditor. The profile's
// EditComponent, which shows the editor, is defined with it.
#include "framework/core/Graphics.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class TKvComPanel;
class TKvUlvoUserProfile;

// The main window's quick-panel editor as the profile editor sees it: it edits the panel's copy and
// changes the panel only on Apply.
class TKvQuickPanelEditor {
public:
    virtual ~TKvQuickPanelEditor() = default;
    // Shows the editor; true when it closed with OK.
    virtual bool Execute() = 0;
    // Writes the accepted changes to the quick panel.
    virtual void Apply() = 0;
};
// Makes the quick-panel editor for a quick panel (set by the main window).
using TKvQuickPanelEditorFactory = std::function<std::unique_ptr<TKvQuickPanelEditor>(QObject* AQuickPanel, QWidget* AParent)>;
void KvSetQuickPanelEditorFactory(TKvQuickPanelEditorFactory AFactory);

class TfrmUserProfile : public QDialog {
    Q_OBJECT
public:
    explicit TfrmUserProfile(QWidget* AOwner = nullptr);
    ~TfrmUserProfile() override;

    // Fills the controls from the profile.
    void Tune(TKvUlvoUserProfile* AProfile);
    // Writes the controls to the profile.
    void Apply(TKvUlvoUserProfile* AProfile);
    void ChooseFont(QLabel* ASample);
    void EditQuickPanel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetSampleFont(QLabel* ASample, const TFont& AFont);
    void FitToPage();

    // The form's widgets, as the constructor lays them out.
    struct TUi {
        QTabWidget* pcPages = nullptr;
        QPushButton* btnGridFont = nullptr;
        QLabel* pnlGridFont = nullptr;
        QRadioButton* rbFindLast = nullptr;
        QRadioButton* rbFindSelected = nullptr;
        QRadioButton* rbFindFirst = nullptr;
        QPushButton* btnEditFont = nullptr;
        QLabel* pnlEditFont = nullptr;
        QCheckBox* chkFastChoose = nullptr;
        QCheckBox* chkFastWork = nullptr;
        QCheckBox* chkShowButtonCaptions = nullptr;
        QCheckBox* chkShowEnvPanel = nullptr;
        QCheckBox* chkWriteLogLocal = nullptr;
        QCheckBox* chkCloseWindowOnCall = nullptr;
        QCheckBox* chkQuickPanelMode = nullptr;
        QPushButton* btnQuickPanel = nullptr;
        QPushButton* btnMenuFont = nullptr;
        QLabel* pnlMenuFont = nullptr;
        TKvComPanel* pnlButtons = nullptr;
    };
    TUi FUi;

    TFont FGridFont;
    TFont FEditFont;
    TFont FMenuFont;
    std::unique_ptr<TKvQuickPanelEditor> FQuickPanelEditor;
    bool FQuickPanelAccepted = false;
};
