#pragma once
// TfrmProfileListEdit: the editor of the documentation profiles and, reduced to its profile
// chooser, the print dialog that starts a document. It also runs the two documents (the system
// document and the roles document) for the chosen profile, writing them through TKvRTFExport.
// Its widgets and commands are its own (TUi); tests find them by their object names.
#include "zuzoridiziza/Profiles.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class TDataSet;
class TKvComPanel;
class TKvComboEdit;
class TKvIniFile;
class TKvIniClientDataSet;
class TKvMenuDataSet;
class TKvMetaSource;
class TKvRTFExport;
class TfrmMetaDataTree;

class TfrmProfileListEdit : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProfileListEdit(TfrmMetaDataTree* AOwner);
    ~TfrmProfileListEdit() override;

    // The profiles the form shows and changes (not owned); set before PrepareForm.
    void SetProfileList(TProfileList* AList) { FProfileList = AList; }
    // The profile on the form: the documents are written for it.
    TProfile* CurrentProfile() const { return FCurrentProfile; }
    void SetCurrentProfile(TProfile* AProfile) { FCurrentProfile = AProfile; }
    // The document the user asked for with a tree page's button before the form closed.
    bool SystemDocumentAsked() const { return FPrintSystem; }
    bool RolesDocumentAsked() const { return FPrintRoles; }

    // Node counts of the two section trees (31 and 12).
    int SystemNodeCount() const;
    int RolesNodeCount() const;

    int EditProfiles();
    void SelectProfileAndPrint(int AKind);
    static QString BuildExcludeFilter(const TProfile* AProfile);

    void PrepareForm();
    void ShowProfile();
    void StoreProfile();
    void cbxProfilesChange();
    void ActionListUpdate();
    void actAddProfileExecute();
    void actEditProfileExecute();
    void actDelProfileExecute();
    void btnSetDefaultTunesClick();
    // OK: stores the profile on the form, checks the texts the profile file is to hold and saves
    // the profile file in one write: the document settings confirmed meanwhile, then the profiles
    // through SaveProfiles; false (the editor stays open, the user told) when a text or the save fails.
    bool KvComPanel1OkClick();
    // The save of the profile list into the profile file's image, run by OK (and by a document
    // button) while the editor is open.
    std::function<void(TKvIniFile& AIni)> SaveProfiles;
    // True once OK (or a document button) saved through SaveProfiles.
    bool Saved() const { return FSaved; }
    // The RTF writer's settings of a document ("DOC__SYSTEM" or "DOC__ROLES" of the profile file).
    // The form's Ок keeps them with the editor; the editor's OK writes them, its Cancel drops them.
    void EditDocumentSettings(const QString& ASection);
    // The document buttons: asks, stores the profile, sets the flag and closes with OK.
    void AskForDocument(int AKind);
    // Every profile's texts fit the profile file's code page; otherwise the profile is shown, the
    // user told naming the field, and false.
    bool CheckProfileTexts();
    // The tree actions over one of the three trees.
    void ToggleSelected(QTreeWidget* ATree);
    // Switches ANode (its check box clicked); the root, which has none, stays.
    void ToggleNode(QTreeWidgetItem* ANode);
    void SetSelectedState(QTreeWidget* ATree, int AState);

    // The documents, for CurrentProfile.
    void PrintSystemDoc();
    void PrintRolesDoc();

    // 0 included, 1 excluded; -1 for a root.
    static int NodeState(const QTreeWidgetItem* ANode);
    static void SetNodeState(QTreeWidgetItem* ANode, int AState);
    // A node of a section tree by its number (tree order, the root 0).
    static QTreeWidgetItem* NodeByNumber(QTreeWidget* ATree, int ANumber);
    static QList<QTreeWidgetItem*> TreeNodes(QTreeWidget* ATree);

private:
    // ---- Document writing ----
    // One document being written: the writer (FWriter while the run lives) with the profile's
    // margins; the tree shows the profile's states and the progress counts its included sections.
    struct TDocRun {
        TDocRun(TfrmProfileListEdit* AForm, QTreeWidget* ATree, const QStringList& AStates);
        ~TDocRun();
        TDocRun(const TDocRun&) = delete;
        TDocRun& operator=(const TDocRun&) = delete;
        TfrmProfileListEdit* Form;
        std::unique_ptr<TKvRTFExport> Writer;
    };
    void WriteEmptyLines(int ACount);
    int PercentOfWidth(int APercent) const;
    int TextWidth() const;
    void Bold(bool AOn);
    void FontSize(int APoints);
    void Align(int AAlign);
    void Heading(const QString& AText);
    void BeginTable(const QList<int>& AWidths, const QStringList& AHeaders, int ARows = 1);
    // Two columns of half the width, or 45 % each and a picture column "Картинка" of 10 %.
    void BeginTwoColumnTable(const QString& AFirst, const QString& ASecond, bool APictures);
    // A name column of a third of the width and a description column of two thirds.
    void BeginDescriptionTable(const QString& AFirst, const QString& ASecond);
    void Row(const QStringList& ACells);
    void PictureCell(int ACol, const QString& APicName);
    void Progress(int ACurrent, int AMax, const QString& AText);
    void Check();
    QString SectionText(QTreeWidgetItem* ASection) const;
    bool Included(QTreeWidgetItem* ANode) const { return NodeState(ANode) == 0; }
    void StartSection(QTreeWidgetItem* ASection);
    // An included section: counted, its progress shown; false (and nothing done) when excluded.
    bool BeginSection(QTreeWidgetItem* ASection);
    // The same without the progress, with the section's heading and the 9-point text after it.
    bool BeginHeadedSection(QTreeWidgetItem* ASection);
    // A contents section: its heading and the lines.
    void WriteContents(QTreeWidgetItem* ASection, const QStringList& ALines);
    QString ParametersFile(const QString& AFile) const;
    void LoadMenu(TKvMenuDataSet* AMenu) const;
    void WriteTitlePage(QTreeWidgetItem* ASection);
    void WriteSystemContents(QTreeWidgetItem* ASection);
    void WriteCommonSettings(QTreeWidgetItem* ASection);
    void WriteMenuSection(QTreeWidgetItem* ASection);
    void WriteSubmenuTable(TKvMenuDataSet* AMenu, const QString& ARunType, const QString& ACaption);
    void WriteWindowSettings(QTreeWidgetItem* ASection);
    void WriteDataSourceDescription(TKvMetaSource* ASource, const QString& AFileName, const QString& ACaption,
                                    const QString& ASection);
    void WriteFunctions(QTreeWidgetItem* ASection, const QString& AFilter, bool APrintImages);
    void WritePlugins(QTreeWidgetItem* ASection);
    void WriteMenuDescriptions(QTreeWidgetItem* ASection);
    void WriteButtonDescriptions(QTreeWidgetItem* ASection);
    void WriteRolesContents(QTreeWidgetItem* ASection);
    void WriteRoleList(QTreeWidgetItem* ASection, TDataSet* ARoles);
    void WriteRoleDescriptions(QTreeWidgetItem* ASection, TDataSet* ARoles, const QString& AFilter, bool APrintImages);
    void WriteUserList(QTreeWidgetItem* ASection, TDataSet* AUsers);
    void WriteUserRoles(QTreeWidgetItem* ASection, TDataSet* AUsers);
    void WriteUserFunctions(QTreeWidgetItem* ASection, const QString& AFilter, bool APrintImages);
    void FinishDocument(const QString& AFileName);
    // The button rows of a section without the excluded captions (and without separators).
    bool ButtonExcluded(const QString& ACaption) const;
    // The granted buttons of the window of the menu's current row, in AGranted's order: its
    // "BUTTONS" section, then for a master-detail window "BUTTONS_FOR_DETAIL" (ADetail true);
    // separators and excluded captions are left out. Nothing for a row without a window file.
    // AGranted holds the codes as the rights store keeps them (a detail button's plus the detail
    // base); AVisit gets that stored code.
    void VisitGrantedButtons(TKvMenuDataSet& AMenu, TKvIniClientDataSet& AButtons, const QList<int>& AGranted,
                             const std::function<void(int ACode, const QString& ACaption, bool ADetail)>& AVisit);

    void BuildTrees();
    void BuildButtonFilter();
    void ShowTreeStates(QTreeWidget* ATree, const QStringList& AItems);
    QStringList IncludedNumbers(QTreeWidget* ATree) const;
    bool Editable() const;

    // The form's widgets and commands, as the constructor lays them out.
    struct TUi {
        QComboBox* cbxProfiles = nullptr;
        QToolBar* tlbProfiles = nullptr;
        QTabWidget* pgcProfile = nullptr;
        QWidget* tbsCommon = nullptr;
        TKvComboEdit* edtFileSystem = nullptr;
        TKvComboEdit* edtFileRoles = nullptr;
        QLineEdit* edtMarginTop = nullptr;
        QLineEdit* edtMarginLeft = nullptr;
        QLineEdit* edtMarginRight = nullptr;
        QLineEdit* edtMarginBottom = nullptr;
        QCheckBox* chbPrintImages = nullptr;
        QTreeWidget* trvSystem = nullptr;
        QTreeWidget* trvRoles = nullptr;
        QTreeWidget* trvButtons = nullptr;
        TKvComPanel* KvComPanel1 = nullptr;
        QPushButton* btnSetDefaultTunes = nullptr;
        QAction* actAddProfile = nullptr;
        QAction* actEditProfile = nullptr;
        QAction* actDelProfile = nullptr;
        QList<QAction*> TreeActions;
    };
    TUi FUi;

    TProfileList* FProfileList = nullptr; // not owned
    TProfile* FCurrentProfile = nullptr;  // not owned
    // The exclusion filters of the running document's functions.
    QString FSystemFilter;
    QString FRolesFilter;
    bool FPrintSystem = false;
    bool FPrintRoles = false;

    TfrmMetaDataTree* FMainForm;
    TKvRTFExport* FWriter = nullptr;
    QStringList FExcluded;
    QString FLastName;
    bool FSaved = false;
    QImage FStateImages[2];
    // The document settings confirmed since the editor opened, by section, not yet in the file.
    std::unique_ptr<TKvIniFile> FDocSettings;
    QStringList FDocSettingsSections;
};
