#include "rurad/AccessConversionDialog.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

enum { colFile, colFormat, colState };

QString Relative(const QString& AFolder, const QString& AFile)
{
    const QString rel = QDir(AFolder).relativeFilePath(AFile);
    return QDir::toNativeSeparators(rel.startsWith(QLatin1String("..")) ? AFile : rel);
}

} // namespace

namespace {
// Fits the rows of a grid to their wrapped texts again once a resize of its view has given the
// stretched columns their new widths.
class TRowsFitTheirText : public QObject
{
public:
    explicit TRowsFitTheirText(QTableWidget* AGrid)
        : QObject(AGrid)
        , FGrid(AGrid)
    {
    }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Resize)
            QMetaObject::invokeMethod(FGrid, [grid = FGrid] { grid->resizeRowsToContents(); }, Qt::QueuedConnection);
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    QTableWidget* FGrid;
};
} // namespace

TfrmAccessConversion::TfrmAccessConversion(const QString& AFolder, QWidget* AOwner)
    : QDialog(AOwner)
    , FFolder(AFolder)
{
    setObjectName(QStringLiteral("frmAccessConversion"));
    setWindowTitle(QStringLiteral("Перенос баз MS Access в SQLite"));
    resize(640, 360);
    auto* layout = new QVBoxLayout(this);
    FUi.lblInfo = new QLabel(this);
    FUi.lblInfo->setTextFormat(Qt::PlainText);
    FUi.lblInfo->setObjectName(QStringLiteral("lblInfo"));
    FUi.lblInfo->setWordWrap(true);
    layout->addWidget(FUi.lblInfo);

    FUi.grdFiles = new QTableWidget(0, 3, this);
    FUi.grdFiles->setObjectName(QStringLiteral("grdFiles"));
    FUi.grdFiles->setHorizontalHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Формат"), QStringLiteral("Состояние")});
    FUi.grdFiles->verticalHeader()->hide();
    FUi.grdFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FUi.grdFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    FUi.grdFiles->horizontalHeader()->setSectionResizeMode(colFile, QHeaderView::Stretch);
    FUi.grdFiles->horizontalHeader()->setSectionResizeMode(colFormat, QHeaderView::ResizeToContents);
    FUi.grdFiles->horizontalHeader()->setSectionResizeMode(colState, QHeaderView::Stretch);
    // A state can be a long reason (a damaged file names its table, column, row and page): its
    // row grows to show it whole, also after the window is made narrower or wider.
    FUi.grdFiles->setWordWrap(true);
    FUi.grdFiles->viewport()->installEventFilter(new TRowsFitTheirText(FUi.grdFiles));
    layout->addWidget(FUi.grdFiles, 1);

    FUi.lblProgress = new QLabel(this);
    FUi.lblProgress->setTextFormat(Qt::PlainText);
    FUi.lblProgress->setObjectName(QStringLiteral("lblProgress"));
    layout->addWidget(FUi.lblProgress);
    FUi.pbProgress = new QProgressBar(this);
    FUi.pbProgress->setObjectName(QStringLiteral("pbProgress"));
    FUi.pbProgress->setRange(0, 1000);
    FUi.pbProgress->setValue(0);
    layout->addWidget(FUi.pbProgress);

    auto* buttons = new QHBoxLayout();
    FUi.btnConvert = new QPushButton(QStringLiteral("Перенести"), this);
    FUi.btnConvert->setObjectName(QStringLiteral("btnConvert"));
    FUi.btnStop = new QPushButton(QStringLiteral("Остановить"), this);
    FUi.btnStop->setObjectName(QStringLiteral("btnStop"));
    FUi.btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    FUi.btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addStretch();
    buttons->addWidget(FUi.btnConvert);
    buttons->addWidget(FUi.btnStop);
    buttons->addWidget(FUi.btnClose);
    layout->addLayout(buttons);

    connect(FUi.btnConvert, &QPushButton::clicked, this, [this] { Convert(); });
    connect(FUi.btnStop, &QPushButton::clicked, this, [this] { FStopRequested = true; });
    connect(FUi.btnClose, &QPushButton::clicked, this, [this] { reject(); });
    Refresh();
}

void TfrmAccessConversion::Refresh()
{
    FFiles = KvFindAccessFiles(FFolder);
    FUi.grdFiles->setRowCount(int(FFiles.size()));
    for (int i = 0; i < FFiles.size(); ++i) {
        FUi.grdFiles->setItem(i, colFile, new QTableWidgetItem(Relative(FFolder, FFiles[i].File)));
        FUi.grdFiles->setItem(i, colFormat, new QTableWidgetItem(FFiles[i].Format));
        FUi.grdFiles->setItem(i, colState, new QTableWidgetItem(QStringLiteral("ждёт переноса")));
    }
    FUi.lblInfo->setText(FFiles.isEmpty()
                         ? QStringLiteral("В конфигурации нет баз данных MS Access: всё уже в формате SQLite.")
                         : QStringLiteral("Эти базы данных MS Access переносятся в SQLite под тем же именем; оригинал "
                                          "остаётся рядом с расширением \".access\". Перенос выполняется один раз."));
    FUi.lblProgress->clear();
    FUi.pbProgress->setValue(0);
    UpdateButtons();
}

void TfrmAccessConversion::SetState(int ARow, const QString& AText)
{
    if (QTableWidgetItem* item = FUi.grdFiles->item(ARow, colState)) {
        item->setText(AText);
        item->setToolTip(AText);
        FUi.grdFiles->resizeRowToContents(ARow);
    }
}

void TfrmAccessConversion::UpdateButtons()
{
    FUi.btnConvert->setEnabled(!FRunning && !FFiles.isEmpty());
    FUi.btnStop->setEnabled(FRunning);
    FUi.btnClose->setEnabled(!FRunning);
}

void TfrmAccessConversion::Convert()
{
    if (FRunning || FFiles.isEmpty())
        return;
    FRunning = true;
    FStopRequested = false;
    UpdateButtons();
    int current = -1;
    bool stopped = false;
    const auto outcomes = KvConvertAccessFiles(
        FFiles,
        [&](int AFile, int ACount, const TAccessConverter::TProgress& p) {
            if (AFile != current) {
                current = AFile;
                SetState(AFile, QStringLiteral("переносится..."));
                FUi.grdFiles->selectRow(AFile);
            }
            // The bar shares the run out between the files, and a file's share between its tables.
            double inFile = p.TableCount > 0 ? double(p.TableIndex) / p.TableCount : 0.0;
            if (p.TableCount > 0 && p.TableRows > 0)
                inFile += double(p.Rows) / double(p.TableRows) / p.TableCount;
            FUi.pbProgress->setValue(int(1000.0 * (AFile + qMin(inFile, 1.0)) / ACount));
            FUi.lblProgress->setText(QStringLiteral("%1: таблица \"%2\", строк %3 из %4")
                                     .arg(Relative(FFolder, FFiles[AFile].File), p.Table)
                                     .arg(p.Rows)
                                     .arg(p.TableRows));
            QApplication::processEvents();
            return !FStopRequested;
        },
        &stopped);
    for (int i = 0; i < FFiles.size(); ++i) {
        if (i >= outcomes.size()) {
            SetState(i, QStringLiteral("не переносилась"));
            continue;
        }
        const TKvAccessOutcome& o = outcomes[i];
        if (stopped && i == outcomes.size() - 1)
            SetState(i, QStringLiteral("остановлено, файл не изменён"));
        else if (!o.Error.isEmpty())
            SetState(i, QStringLiteral("ошибка: ") + o.Error);
        else if (o.Converted)
            SetState(i, QStringLiteral("перенесено: таблиц %1, строк %2").arg(o.Tables.size()).arg(o.Rows));
        else
            SetState(i, QStringLiteral("уже в формате SQLite"));
    }
    if (!stopped)
        FUi.pbProgress->setValue(FUi.pbProgress->maximum());
    FUi.lblProgress->setText(stopped ? QStringLiteral("Перенос остановлен") : QStringLiteral("Перенос завершён"));
    FRunning = false;
    // What was converted is no longer MS Access: the button stays for the files that remain.
    FUi.btnConvert->setEnabled(!KvFindAccessFiles(FFolder).isEmpty());
    FUi.btnStop->setEnabled(false);
    FUi.btnClose->setEnabled(true);
}

void TfrmAccessConversion::reject()
{
    if (FRunning) {
        FStopRequested = true; // Esc or the window's close button stop the run first
        return;
    }
    QDialog::reject();
}
