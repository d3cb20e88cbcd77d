#pragma once
// TCustomWindowForm: the MDI host of a form made by a window library ("customwnd_" + word) of the
// program's "dll" folder. The library's window procedure is
//   extern "C" QWidget* Procedure(QObject* AMainForm, const QString& AIniFile);
// and its set-up
//   extern "C" bool Config(QObject* AMainForm, const QString& AIniFile, const QString& AProcName);
#include "Platform/KvWindow.h"

#include <QPointer>

class QLabel;
class QPushButton;

using TCustomWndProc = QWidget* (*)(QObject* AMainForm, const QString& AIniFile);
using TCustomWndConfigFunc = bool (*)(QObject* AMainForm, const QString& AIniFile, const QString& AProcName);

class TCustomWindowForm : public TKvWindow {
    Q_OBJECT
public:
    TCustomWindowForm(QObject* AOwner, int AId);

    // Loads the library of ARunType (library "." procedure), asks it for its form and shows it in
    // a new window; errors are shown. The new window, or nullptr.
    static TCustomWindowForm* Open(QObject* AMainForm, int ACode, const QString& ACaption, const QString& ARunType,
                                   const QString& AIniFile);
    // The library file of a run type: "customwnd_" + the text before the first "." + ".dll" (a
    // word that already begins with "customwnd_" does not get it twice).
    static QString LibraryFile(const QString& ARunType);

    void InitWindow();
    void ConfigWindow();
    // The admin panel follows the main window's admin mode, also when it was switched after the
    // window opened.
    void FormActivate() override;

    // The library's form, while it lives.
    QWidget* ChildWnd() const { return FChildWnd; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyAdminMode();

    struct TUi {
        QWidget* Panel1 = nullptr;
        QWidget* AdminPanel = nullptr;
    };
    TUi FUi;
    QPointer<QWidget> FChildWnd;
    QString FProcedureNmae;
    QString FIniFile;
};
