#pragma once
// "Перенос из MS Access": the MS Access files of the open configuration (the stores, the data
// databases of its ADO connections, other Access files in its folder) converted to SQLite in
// place, with progress and a stop button. The originals stay beside the files as "<name>.access".
#include "Common/KvAccessMigration.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

class TfrmAccessConversion : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAccessConversion(const QString& AFolder, QWidget* AOwner = nullptr);

    // Finds the files again and shows them.
    void Refresh();
    // Converts the files shown; the stop button ends it between two steps.
    void Convert();
    bool Running() const { return FRunning; }

protected:
    void reject() override;

private:
    struct TUi {
        QLabel* lblInfo = nullptr;
        QTableWidget* grdFiles = nullptr;
        QProgressBar* pbProgress = nullptr;
        QLabel* lblProgress = nullptr;
        QPushButton* btnConvert = nullptr;
        QPushButton* btnStop = nullptr;
        QPushButton* btnClose = nullptr;
    };
    TUi FUi;

    void SetState(int ARow, const QString& AText);
    void UpdateButtons();

    QString FFolder;
    QList<TKvAccessFile> FFiles;
    bool FRunning = false;
    bool FStopRequested = false;
};
