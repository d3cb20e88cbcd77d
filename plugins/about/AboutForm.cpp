#include "plugins/about/AboutForm.h"

#include "foundation/KvUtils.h"
#include "framework/core/DialogService.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TfrmAbout::TfrmAbout(const QString& ACaptionAndVersion, const QString& AText, const QString& APicture,
                     bool AProportional, bool AStretch, QWidget* AParent)
    : QDialog(AParent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("О программе"));
    auto* layout = new QVBoxLayout(this);

    QImage image;
    if (!APicture.isEmpty() && QFileInfo(APicture).isFile())
        KvLoadPixFromFile(APicture, image);
    if (!image.isNull()) {
        auto* frame = new QFrame(this);
        frame->setObjectName(QStringLiteral("pnlPicture"));
        frame->setFrameShape(QFrame::StyledPanel);
        auto* inFrame = new QVBoxLayout(frame);
        inFrame->setContentsMargins(2, 2, 2, 2);
        FUi.imgPicture = new QLabel(frame);
        FUi.imgPicture->setObjectName(QStringLiteral("imgPicture"));
        FUi.imgPicture->setAlignment(Qt::AlignCenter);
        FUi.imgPicture->setFixedSize(PictureFrame());
        // As on the login window: stretched to the frame, or kept in proportion within it, or
        // shown as it is (cut by the frame when larger).
        QPixmap pix = QPixmap::fromImage(image);
        if (AStretch && AProportional)
            pix = pix.scaled(PictureFrame(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        else if (AStretch)
            pix = pix.scaled(PictureFrame(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        FUi.imgPicture->setPixmap(pix);
        inFrame->addWidget(FUi.imgPicture, 0, Qt::AlignCenter);
        layout->addWidget(frame, 0, Qt::AlignHCenter);
    }

    FUi.lblCaption = new QLabel(ACaptionAndVersion, this);
    FUi.lblCaption->setObjectName(QStringLiteral("lblCaption"));
    // The program's caption and version as they are written, markup and "&" included.
    FUi.lblCaption->setTextFormat(Qt::PlainText);
    QFont bold = FUi.lblCaption->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    FUi.lblCaption->setFont(bold);
    FUi.lblCaption->setAlignment(Qt::AlignCenter);
    FUi.lblCaption->setWordWrap(true);
    layout->addWidget(FUi.lblCaption);

    FUi.memAbout = new QPlainTextEdit(this);
    FUi.memAbout->setObjectName(QStringLiteral("memAbout"));
    FUi.memAbout->setReadOnly(true);
    FUi.memAbout->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    FUi.memAbout->setPlainText(text);
    layout->addWidget(FUi.memAbout, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("btnOk"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    resize(460, image.isNull() ? 320 : 500);
}

void KvShowAbout(const QString& ACaptionAndVersion, const QString& AText, const QString& APicture, bool AProportional,
                 bool AStretch)
{
    TfrmAbout form(ACaptionAndVersion, AText, APicture, AProportional, AStretch);
    Dialogs().ExecModal(&form);
}
