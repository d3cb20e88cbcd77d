#pragma once
// TFormTKvMSWordCutCGF: the settings form of a document filler (the source document and the
// folder of the copies).
#include <QDialog>

#include <functional>

class QLabel;
class TKvComboEdit;
class TKvComPanel;
class TKvMSWordCut;

class TFormTKvMSWordCutCGF : public QDialog {
    Q_OBJECT
public:
    explicit TFormTKvMSWordCutCGF(QWidget* AOwner = nullptr);

    void KvComPanel1OkClick(QObject* Sender);
    void KvComPanel1CancelClick(QObject* Sender);

    // Edits the filler's two settings in a new form; true when confirmed (the texts are then taken
    // over). ASave, when given, writes them from the form's OK: a failure is told and the form stays
    // open with the typed paths. An exception when there is no filler.
    static bool ShowMe(TKvMSWordCut* AComponent, const std::function<void()>& ASave = {});

private:
    std::function<void(const QString& ADocument, const QString& AFolder)> FSave;
    bool FSaved = false;
    // The form's widgets, as the constructor lays them out.
    struct TUi {
        QLabel* Label1 = nullptr;
        QLabel* Label2 = nullptr;
        TKvComboEdit* KvComboEdit1 = nullptr; // the source document
        TKvComboEdit* KvComboEdit2 = nullptr; // the folder of the copies
        TKvComPanel* KvComPanel1 = nullptr;
    };
    TUi FUi;
};

// The form ShowMe has open (nullptr otherwise).
extern TFormTKvMSWordCutCGF* FormTKvMSWordCutCGF;
