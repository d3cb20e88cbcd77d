#include "reports/KvOpenOffice.h"

#include "framework/core/DialogService.h"
#include "framework/core/Logging.h"
#include "reports/office/KvOffice.h"
#include "framework/platform/Paths.h"
#include "reports/KvOfficeReport.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

TKvOpenOffice::TKvOpenOffice(QObject* AOwner) : TKvBaseExport(AOwner) {}

TKvOpenOffice::~TKvOpenOffice() = default;

QString TKvOpenOffice::BlankFileName() const
{
    return OutPath() + QStringLiteral("NEW_1.ods");
}

bool TKvOpenOffice::Connect()
{
    FConnected = true;
    return true;
}

bool TKvOpenOffice::Disconnect()
{
    FConnected = false;
    return true;
}

KvOffice::IEngine* TKvOpenOffice::DocumentEngine() const
{
    return FOfficeVisibleExport ? KvOffice::EditEngine() : KvOffice::Engine();
}

void TKvOpenOffice::Adopt(std::unique_ptr<KvOffice::ISheetDocument> ADocument)
{
    ReleaseDocument();
    FDocument = std::move(ADocument);
    InitSheets();
}

bool TKvOpenOffice::CreateFile()
{
    Adopt(DocumentEngine()->NewSheet());
    SetFileName(QString());
    if (FOfficeVisibleExport)
        FDocument->Show();
    return true;
}

QString TKvOpenOffice::FileNameToURL(const QString& FileName)
{
    QString name = FileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // File names are case-sensitive here: only the scheme is put in lower case.
    if (name.left(8).compare(QLatin1String("file:///"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("file:///") + name.mid(8);
    return QUrl::fromLocalFile(QFileInfo(KvResolvePath(name)).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

bool TKvOpenOffice::OpenFile(const QString& AFileName, bool AAsCopy)
{
    if (!FConnected) {
        Dialogs().ShowMessage(QStringLiteral("OpenOffice не подключен"));
        return false;
    }
    const QString path = QUrl(FileNameToURL(AFileName)).toLocalFile();
    if (!QFileInfo(path).isFile()) {
        Dialogs().ShowMessage(QStringLiteral("Такого файла не существует: ") + path);
        return false;
    }
    Adopt(AAsCopy ? DocumentEngine()->OpenSheetCopy(path) : DocumentEngine()->OpenSheet(path));
    SetFileName(AFileName);
    if (FOfficeVisibleExport)
        FDocument->Show();
    return true;
}

bool TKvOpenOffice::SaveAsFile(const QString& AFileName)
{
    if (!FDocument || !FDocument->IsOpen()) {
        Dialogs().ShowMessage(QStringLiteral("Нет документа"));
        return false;
    }
    // A name of no spreadsheet format is written in the format of the file read, or in Calc's own.
    QString fallback = QFileInfo(FileName()).suffix().toLower();
    if (fallback.isEmpty() || KvOffice::TargetKind(FileName()) != KvOffice::dkSheet)
        fallback = QStringLiteral("ods");
    KvStoreOfficeDocument(FDocument.get(), AFileName, fallback, KvOffice::dkSheet);
    SetFileName(AFileName);
    return true;
}

bool TKvOpenOffice::CloseFile()
{
    if (FDocument)
        FDocument->Close();
    FDocument.reset();
    return true;
}

void TKvOpenOffice::ReleaseDocument()
{
    FDocument.reset();
}

KvOffice::TPropertyValue TKvOpenOffice::MakepPropertyValue(const QString& APropertyName, const QVariant& APropertyValue)
{
    return {APropertyName, APropertyValue};
}

void TKvOpenOffice::RunDispatch(const QString& ACommand, const QVector<KvOffice::TPropertyValue>& AParams)
{
    if (!FDocument)
        throw KvOffice::EKvOfficeError(QStringLiteral("Нет документа"));
    FDocument->Dispatch(ACommand, AParams);
}

void TKvOpenOffice::InitSheets()
{
    if (FDocument)
        FDocument->SetActiveSheet(0);
}

void TKvOpenOffice::SetSheetIndex(int Value)
{
    RunDispatch(QStringLiteral(".uno:JumpToTable"), {MakepPropertyValue(QStringLiteral("Nr"), QVariant::fromValue(short(Value)))});
    FDocument->SetActiveSheet(Value - 1);
    FSheetIndex = Value;
}

void TKvOpenOffice::WriteCellText(const QString& AValue, int X, int Y)
{
    if (!FDocument)
        throw KvOffice::EKvOfficeError(QStringLiteral("Нет документа"));
    FDocument->SetCellText(X, Y, AValue);
}

void TKvOpenOffice::WriteCellTextByName(const QString& AName, const QString& AValue)
{
    int col = 0;
    int row = 0;
    try {
        if (!FDocument || !KvOffice::ParseCellName(AName, &col, &row))
            throw KvOffice::EKvOfficeError(AName);
        FDocument->SetCellText(col, row, AValue);
    } catch (const KvOffice::EKvOfficeError&) {
        Dialogs().ShowMessage(QStringLiteral("Не могу найти ячеку: ") + AName);
    }
}

void TKvOpenOffice::SetVisible(bool AValue)
{
    FVisible = AValue;
    if (!FDocument)
        return;
    if (AValue)
        FDocument->Show();
    else
        FDocument->Hide();
}

void TKvOpenOffice::StopExport(QObject* Sender)
{
    Q_UNUSED(Sender);
    FStop = true;
}

void TKvOpenOffice::ExportToBlank()
{
    if (FileName().isEmpty() || OutPath() == QLatin1String("\\"))
        return;
    const QString blank = BlankFileName();
    const QString target = KvResolvePath(blank);
    // An existing copy is kept: the copy of the template then fails and the old one is opened.
    // The copy is made by the office engine, like every document made from a template: whole or
    // not at all, and without the template's macros and the macros bound to its events.
    if (!QFileInfo::exists(target)) {
        const QString source = KvResolvePath(FileName());
        try {
            KvOffice::ConvertFile(source, target);
        } catch (const KvOffice::EKvOfficeNotInstalled&) {
            // No office program: that is the reason the user is told, not a missing copy.
            throw;
        } catch (const std::exception& e) {
            // A template that is not there leaves no copy: OpenFile below says that there is no
            // such file. One that is there and could not be copied says why.
            if (QFileInfo(source).isFile())
                throw;
            qCWarning(lcKvReports).noquote() << "Blank copy not made:" << e.what();
        }
    }
    Connect();
    // The window keeps the template's name in its settings and writes it back: opening the copy
    // must not make the copy the template of the next export.
    const QString templateName = FileName();
    OpenFile(blank);
    SetFileName(templateName);
}
