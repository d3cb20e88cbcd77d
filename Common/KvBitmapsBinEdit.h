#pragma once
// The editor of a picture store: add pictures from image files, rename, replace, delete, load
// another store file, save, export; in choose mode it only offers the pictures for a pick.
#include <QDialog>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolBar;
class TKvBitmapsBin;

enum TBitmapsBinCallMode { cmEdit, cmChoose };

class TBitmapsBinEdit : public QDialog {
    Q_OBJECT
public:
    explicit TBitmapsBinEdit(QWidget* parent = nullptr);
    ~TBitmapsBinEdit() override;

    TKvBitmapsBin* BitmapsBin() const { return FBitmapsBin; }
    void SetBitmapsBin(TKvBitmapsBin* value) { FBitmapsBin = value; }
    TBitmapsBinCallMode BitmapsBinCallMode() const { return FCallMode; }
    int WindowType = -1;
    QString InitialPictureName;

    // Hides the editing commands in choose mode and refills the list from the store.
    void Init(TBitmapsBinCallMode ACallMode);

    QListWidget* List() const { return FList; }
    QLabel* CountLabel() const { return FCountLabel; }
    // The name of the selected item; empty when none.
    QString SelectedName() const;
    bool Modified() const;

    // The commands (also reachable through their QActions, named "act" + the command).
    void AddPicture();
    void ChangePicture();
    void RenamePicture();
    void DeletePictures();
    void Save();
    void SaveAs();
    void Load();
    void ExportPicture();
    void ExportAll();

    // Reads a picture file by its extension (jpeg, jpg, bmp, ico, png); the name is the file's
    // name in lower case without its extension. Raises EKvException on failure.
    static QImage LoadPictureFile(const QString& fileName, QString& name);

    void done(int result) override;

private:
    void FillList();
    void UpdateCount();
    void SetChanged();
    bool NeedSelection();
    QAction* AddCommand(const QString& objectName, const QString& caption, const QString& shortcut,
                        void (TBitmapsBinEdit::*slot)());

    TKvBitmapsBin* FBitmapsBin = nullptr;
    TBitmapsBinCallMode FCallMode = cmEdit;
    QListWidget* FList = nullptr;
    QLabel* FCountLabel = nullptr;
    QToolBar* FToolBar = nullptr;
    QAction* FSave = nullptr;
    QList<QAction*> FEditActions;
    bool FFilling = false;
};
