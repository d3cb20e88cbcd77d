#pragma once
// The about window of the demo's about library: the program's caption and version, the about
// text and the login picture, fitted to its frame as the two picture flags of the login window say.
#include <QDialog>

class QLabel;
class QPlainTextEdit;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    // AText: lines separated by CR (or LF); APicture: the picture file's full name (none shown
    // when it is empty, missing or not a picture).
    TfrmAbout(const QString& ACaptionAndVersion, const QString& AText, const QString& APicture, bool AProportional,
              bool AStretch, QWidget* AParent = nullptr);

    // The frame the picture is fitted to.
    static QSize PictureFrame() { return QSize(380, 160); }

private:
    // The window's widgets, as the constructor lays them out.
    struct TUi {
        QLabel* lblCaption = nullptr;
        QLabel* imgPicture = nullptr;
        QPlainTextEdit* memAbout = nullptr;
    };
    TUi FUi;
};

// Shows the window modally through the program's dialog service.
void KvShowAbout(const QString& ACaptionAndVersion, const QString& AText, const QString& APicture, bool AProportional,
                 bool AStretch);
