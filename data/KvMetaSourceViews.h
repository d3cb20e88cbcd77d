#pragma once
// TKvMetaSourceViews: the modal views over a meta source's data, for the windows and dialogs that
// open them (the grid windows, the record edit dialog, the user filter, the definition editor,
// the charts and cubes): the data in a grid ("Закрыть"), a record chosen from a reference table
// ("Выбрать" / "Отмена"), the query's SQL read-only; the tuning of a grid over the source by
// "EDITING" and the chooser of a "COMPLEX" reference cell. The meta source itself never opens
// them. A view is shown through DialogService and kept in ViewForm() while it shows:
//     TKvMetaSourceViews(*source).ShowSQLText(source->DataSet());
#include <QPointer>
#include <QString>

class QAbstractItemView;
class QDialog;
class QObject;
class QWidget;
class TDataSet;
class TKvMetaSource;

// The rows of ASql shown in the data view, as a query source of ASource's connection and data
// technology whose data sets take the prefix ADataSetPrefix, owned by AOwner and freed afterwards
// (the SQL tab of a configured script). Errors of the query are thrown.
void KvShowSourceQuery(TKvMetaSource& ASource, QObject* AOwner, const QString& ADataSetPrefix, const QString& ASql);

class TKvMetaSourceViews {
public:
    explicit TKvMetaSourceViews(TKvMetaSource& ASource) : FSource(ASource) {}
    TKvMetaSourceViews(const TKvMetaSourceViews&) = delete;
    TKvMetaSourceViews& operator=(const TKvMetaSourceViews&) = delete;

    // The data set in a grid with "Закрыть", under the source's caption; true when closed with OK.
    bool ShowDataSet(TDataSet* ADataSet);
    // The data set in a grid to choose a record ("Выбрать" / "Отмена"); true on OK.
    bool ChooseDataSet(TDataSet* ADataSet);
    // The data set's SQL, read-only in the SQL editor; true when closed with OK.
    bool ShowSQLText(TDataSet* ADataSet);
    // The text ShowSQLText shows: the adapter's SQL, after a note of the data set's filter.
    QString SQLTextForShow(TDataSet* ADataSet) const;
    // The buttons of the view that shows.
    void RunOk(QObject* Sender);
    void RunCancel(QObject* Sender);
    void RunClose(QObject* Sender);
    // The view that shows, nullptr when none does.
    QDialog* ViewForm() const;

    // A grid over one of the source's data sets: editable only with "EDITING".
    void TuneGrid(QAbstractItemView* AGrid) const;
    // The chooser of a "COMPLEX" cell (Sender: its data-bound combo edit): the reference table
    // in ChooseDataSet, the chosen code into the edit data set.
    void ChangeRelatedField(QObject* Sender);

private:
    TKvMetaSource& FSource;
    QPointer<QWidget> FForm;
};
