#include "rurad/AccessConversionDialog.h"

#include <QApplication>
#include <QDir>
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

TfrmAccessConversion::TfrmAccessConversion(const QString& AFolder, QWidget* AOwner)
    : QDialog(AOwner)
    , FFolder(AFolder)
{
    setObjectName(QStringLiteral("frmAccessConversion"));
    setWindowTitle(QStringLiteral("Перенос баз MS Access в SQLite"));
    resize(640, 360);
    auto* layout = new QVBoxLayout(this);
    lblInfo = new QLabel(this);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setWordWrap(true);
    layout->addWidget(lblInfo);

    grdFiles = new QTableWidget(0, 3, this);
    grdFiles->setObjectName(QStringLiteral("grdFiles"));
    grdFiles->setHorizontalHeaderLabels({QStringLiteral("Файл"), QStringLiteral("Формат"), QStringLiteral("Состояние")});
    grdFiles->verticalHeader()->hide();
    grdFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFiles->horizontalHeader()->setSectionResizeMode(colFile, QHeaderView::Stretch);
    grdFiles->horizontalHeader()->setSectionResizeMode(colFormat, QHeaderView::ResizeToContents);
    grdFiles->horizontalHeader()->setSectionResizeMode(colState, QHeaderView::Stretch);
    layout->addWidget(grdFiles, 1);

    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    layout->addWidget(lblProgress);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 1000);
    pbProgress->setValue(0);
    layout->addWidget(pbProgress);

    auto* buttons = new QHBoxLayout();
    btnConvert = new QPushButton(QStringLiteral("Перенести"), this);
    btnConvert->setObjectName(QStringLiteral("btnConvert"));
    btnStop = new QPushButton(QStringLiteral("Остановить"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnClose = new QPushButton(QStringLiteral("Закрыть"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addStretch();
    buttons->addWidget(btnConvert);
    buttons->addWidget(btnStop);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    connect(btnConvert, &QPushButton::clicked, this, [this] { Convert(); });
    connect(btnStop, &QPushButton::clicked, this, [this] { FStopRequested = true; });
    connect(btnClose, &QPushButton::clicked, this, [this] { reject(); });
    Refresh();
}

void TfrmAccessConversion::Refresh()
{
    FFiles = KvFindAccessFiles(FFolder);
    grdFiles->setRowCount(int(FFiles.size()));
    for (int i = 0; i < FFiles.size(); ++i) {
        grdFiles->setItem(i, colFile, new QTableWidgetItem(Relative(FFolder, FFiles[i].File)));
        grdFiles->setItem(i, colFormat, new QTableWidgetItem(FFiles[i].Format));
        grdFiles->setItem(i, colState, new QTableWidgetItem(QStringLiteral("ждёт переноса")));
    }
    lblInfo->setText(FFiles.isEmpty()
                         ? QStringLiteral("В конфигурации нет баз данных MS Access: всё уже в формате SQLite.")
                         : QStringLiteral("Эти базы данных MS Access переносятся в SQLite под тем же именем; оригинал "
                                          "остаётся рядом с расширением \".access\". Перенос выполняется один раз."));
    lblProgress->clear();
    pbProgress->setValue(0);
    UpdateButtons();
}

void TfrmAccessConversion::SetState(int ARow, const QString& AText)
{
    if (QTableWidgetItem* item = grdFiles->item(ARow, colState))
        item->setText(AText);
}

void TfrmAccessConversion::UpdateButtons()
{
    btnConvert->setEnabled(!FRunning && !FFiles.isEmpty());
    btnStop->setEnabled(FRunning);
    btnClose->setEnabled(!FRunning);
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
                grdFiles->selectRow(AFile);
            }
            // The bar shares the run out between the files, and a file's share between its tables.
            double inFile = p.TableCount > 0 ? double(p.TableIndex) / p.TableCount : 0.0;
            if (p.TableCount > 0 && p.TableRows > 0)
                inFile += double(p.Rows) / double(p.TableRows) / p.TableCount;
            pbProgress->setValue(int(1000.0 * (AFile + qMin(inFile, 1.0)) / ACount));
            lblProgress->setText(QStringLiteral("%1: таблица \"%2\", строк %3 из %4")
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
        pbProgress->setValue(pbProgress->maximum());
    lblProgress->setText(stopped ? QStringLiteral("Перенос остановлен") : QStringLiteral("Перенос завершён"));
    FRunning = false;
    // What was converted is no longer MS Access: the button stays for the files that remain.
    btnConvert->setEnabled(!KvFindAccessFiles(FFolder).isEmpty());
    btnStop->setEnabled(false);
    btnClose->setEnabled(true);
}

void TfrmAccessConversion::reject()
{
    if (FRunning) {
        FStopRequested = true; // Esc or the window's close button stop the run first
        return;
    }
    QDialog::reject();
}
