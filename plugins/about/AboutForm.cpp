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
        imgPicture = new QLabel(frame);
        imgPicture->setObjectName(QStringLiteral("imgPicture"));
        imgPicture->setAlignment(Qt::AlignCenter);
        imgPicture->setFixedSize(PictureFrame());
        // As on the login window: stretched to the frame, or kept in proportion within it, or
        // shown as it is (cut by the frame when larger).
        QPixmap pix = QPixmap::fromImage(image);
        if (AStretch && AProportional)
            pix = pix.scaled(PictureFrame(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        else if (AStretch)
            pix = pix.scaled(PictureFrame(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        imgPicture->setPixmap(pix);
        inFrame->addWidget(imgPicture, 0, Qt::AlignCenter);
        layout->addWidget(frame, 0, Qt::AlignHCenter);
    }

    lblCaption = new QLabel(ACaptionAndVersion, this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    QFont bold = lblCaption->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.4);
    lblCaption->setFont(bold);
    lblCaption->setAlignment(Qt::AlignCenter);
    lblCaption->setWordWrap(true);
    layout->addWidget(lblCaption);

    memAbout = new QPlainTextEdit(this);
    memAbout->setObjectName(QStringLiteral("memAbout"));
    memAbout->setReadOnly(true);
    memAbout->setLineWrapMode(QPlainTextEdit::NoWrap);
    QString text = AText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    memAbout->setPlainText(text);
    layout->addWidget(memAbout, 1);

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
