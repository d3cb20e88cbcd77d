#pragma once
// The window of the configuration program: four tabs that edit the settings the runtime reads at
// start (login look and pictures, title, version, about text, help file, icon, background, button
// pictures, update server, audit log, connections, mail, back ends of messages, security and the
// log database). Everything lives in gUlvoApp between loading and saving; "remote.ini" is written
// only when the user answers Yes to "Сохранить изменения?", and new pictures wait in pending files
// of the configuration folder until then. The widgets are the window's own (its Ui); tests find
// them by their object names.
#include "framework/core/Graphics.h"

#include <QHash>
#include <QImage>
#include <QWidget>

#include <initializer_list>
#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class IRuradMailSettings;
class TKvBitmapsBin;
class TKvConnectionList;
class TKvEnvironment;
class TKvSpyLog;
class TFileLock;

class TfrmUlvoConfiguration : public QWidget {
    Q_OBJECT
public:
    explicit TfrmUlvoConfiguration(QWidget* AParent = nullptr);
    ~TfrmUlvoConfiguration() override;

    // Copies between gUlvoApp and the controls.
    void LoadSettings();
    void SaveSettings();
    // The close question; false keeps the window open.
    bool FormCloseQuery();
    void FormClose();
    // The close without the question (a signal to end, the end of the desktop session): nothing
    // unconfirmed is saved, the configuration's files stay as they were.
    void CloseWithoutSaving();

    // Handlers (bound to the controls of the same names).
    void edtProgrammNameChange();
    void spbHelpClick();
    void btnPathVarsClick();
    void edtLogFilePathChange();
    void cbxForceWriteClick();
    void Button1Click();
    void btnCheckAdoClick();
    void btnConnectionClick();
    void btnEmailClick();
    void btnReportClick();
    void cbxMessagesPluginChange();
    void cbbSecurityPluginChange();
    void cbbSecurityDBAliasChange();
    void cbxSpyLogDBPluginNameChange();
    void cbxSpyLogDBAliasChange();
    void btnCheckUdateAddressClick();
    void btnNewApplicationClick();
    void btnAccessConversionClick();
    void btnCopySecurityFromMSAccessClick();
    void btnChangeAdminPasswordClick();
    // Login look and pictures.
    void btnCaptionFontClick();
    void StrokeWindowClick();
    void BackgroundClick();
    void StrokePictureClick();
    void LablesColorClick();
    void EditColorClick();
    void EditFontColorClick();
    void ComboBox1Change();
    void cbxDefaultPictureClick();
    void btnPicLoadClick();
    void btnPicPasteClick();
    void btnPicEditClick();
    void btnChangeAppIconClick();
    void btnLoadBackgroundPictureClick();
    void btnClearClick();
    void btnColorClick();
    void btnChangeBinClick();

    // Pictures.
    bool ChoosePictureFile(const QString& AStem, QImage& APicture, QString& AExt, QString& AFile);
    bool CopyPictureFile(const QString& ASource, const QString& AStem, QImage& APicture, QString& AExt, QString& AFile);
    // Names the pending pictures in the settings (LOGO_FILENAME, BG_FILENAME), before the settings
    // file is written.
    void NamePendingPictures();
    // Commits the pending pictures named by NamePendingPictures (after the settings file took their
    // names): the files in place before (ALogoFile, ABackgroundFile) give way to them.
    void SavePictures(const QString& ALogoFile, const QString& ABackgroundFile);
    void SaveDefaultPicture(const QString& AFolder) const;
    // The built-in login picture.
    static QImage BuiltInPicture();

    // Inserts the macro of line AIndex of the macro list (0 "%REMOTE_PATH%", 1 "%APP_PATH%") at
    // the caret of AEdit, leaving the caret where it was.
    static void InsertMacro(QLineEdit* AEdit, int AIndex);
    // The help files of the configuration's "help" folder (.hlp, .chm, .html, .htm, .pdf), sorted.
    static QStringList FillHelpFiles();

    // The colour a control stands for (kept exactly as read, system colours included).
    static TColor ColorOf(const QWidget* AControl);
    static TColor FontColorOf(const QWidget* AControl);

    // The login picture the preview shows, and the application's background picture (null: none).
    const QImage& PreviewPicture() const { return PreviewImage; }
    const QImage& BackgroundPicture() const { return BackgroundImage; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void BuildFront();
    void BuildBack();
    void BuildTune();
    void BuildPlugins();
    // The preview's parts answer a double click (the picture a single click) with a handler.
    void BindClicks();
    void FormShow();
    void LoadLook();
    void SaveLook();
    void ShowPreviewPicture();
    void ShowBackgroundPicture();
    void ShowIcon();
    void FillMessageAliases(bool AWithEmpty);
    void FillIbxAliases(QComboBox* ACombo);
    void ApplyPendingPicture(bool AChanged, const QString& ACurrentFile, const QString& APendingFile,
                             const QString& ATarget);
    // A named page of the settings' tabs.
    QWidget* NewTab(const char* AName, const QString& ACaption);
    // A named push button (or combo box) whose click (or choice) runs the handler.
    QPushButton* NewButton(QWidget* AParent, const char* AName, const QString& ACaption,
                           void (TfrmUlvoConfiguration::*AClick)());
    QComboBox* NewCombo(QWidget* AParent, const char* AName, void (TfrmUlvoConfiguration::*AChange)());
    bool ChooseColor(QWidget* ASeed, TColor& AColor);
    // Asks for a colour (seeded by ASeed's, or the last one chosen without a seed) and paints the
    // controls with it.
    void PaintWithChosenColor(QWidget* ASeed, std::initializer_list<QWidget*> AControls);
    // Asks for a text colour seeded by ASeed's, writes the controls' text in it and shows it on
    // the sample.
    void PaintWithChosenFontColor(QWidget* ASeed, std::initializer_list<QWidget*> AControls, QWidget* ASample);
    void WriteSaveEntries();
    QStringList AllAliases() const;

    // The widgets, built by BuildFront, BuildBack, BuildTune and BuildPlugins.
    struct Ui;
    std::unique_ptr<Ui> ui;
    // Non-visual parts.
    TKvEnvironment* Environment;
    TKvBitmapsBin* KvBitmapsBin1;
    TKvConnectionList* DBConnections;
    TKvSpyLog* KvSpyLog;

    // Picture state.
    QImage FDefaultPicture;
    QString FPictureExt;
    QString FBackgroundExt;
    QString FPictureFile;
    QString FBackgroundFile;
    bool FPictureChanged = false;
    bool FBackgroundChanged = false;
    // The preview picture and its fit.
    QImage PreviewImage;
    bool PreviewProportional = true;
    bool PreviewStretch = false;
    // The background picture shown in LogoBG (null: cleared).
    QImage BackgroundImage;
    // The caption font of the preview (name, size, style and colour as chosen; the rest as read).
    TFont FCaptionFont;
    // The bytes of the icon shown (empty: none).
    QByteArray IconData;

    std::unique_ptr<IRuradMailSettings> FSendMail;
    QHash<QObject*, void (TfrmUlvoConfiguration::*)()> FDoubleClicks;
    QHash<QObject*, void (TfrmUlvoConfiguration::*)()> FClicks;
    // The configuration's lock, the one the runtime's administrators take: held while this window
    // is open; without it (another workstation holds it, named by FLockHolder) nothing is saved.
    std::unique_ptr<TFileLock> FConfigLock;
    QString FLockHolder;
    bool FShown = false;
    bool FClosed = false;
    bool FLoading = false;
    TColor FLastDialogColor = clBlack;
};
