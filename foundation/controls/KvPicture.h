#pragma once
// A picture in a box, fitted the way the login window fits its picture: stretched to the box
// (Stretch without Proportional), scaled within the box keeping its proportions (Proportional:
// shrunk when larger than the box, and with Stretch also enlarged), or at its own size (neither);
// always centred, and cut by the box where it is larger. The login window and its preview in the
// configuration program both show the login picture through it, so the preview draws what the
// login window will draw.
#include <QFrame>
#include <QImage>

// Where a picture of APicture's size is drawn inside a box of ABox's size (box coordinates).
QRect KvPictureRect(const QSize& APicture, const QSize& ABox, bool AProportional, bool AStretch);

class TKvPicture : public QFrame {
    Q_OBJECT
public:
    explicit TKvPicture(QWidget* AParent = nullptr);

    const QImage& Picture() const { return FPicture; }
    void SetPicture(const QImage& AValue);
    bool Proportional() const { return FProportional; }
    bool Stretch() const { return FStretch; }
    void SetFit(bool AProportional, bool AStretch);
    // Where the picture is drawn now, in the widget's coordinates (empty without a picture).
    QRect DrawnRect() const;

    // The box is given by the layout: a large picture neither grows the window nor is refused room.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QImage FPicture;
    bool FProportional = false;
    bool FStretch = false;
};
