#pragma once
// MoveLinked, the button procedure of the exchange library: from the current record of a data
// window it runs the button's chain of steps; each step imports rows from an import script into
// the run's client data set and exports them to an export script. The steps ("STEPS" in the
// button's section, one section per step) come from the window parameter file. The first failure
// ends the run and becomes a caption and a detail line of the error list.
#include <QString>
#include <QStringList>

#include <memory>

class QObject;
class TClientDataSet;
class TDataSet;
class TFormProgress;
class TKvIniFile;
class TKvPHPMove;
class TStringList;

class TMoveLinked {
public:
    TMoveLinked(QObject* AOwnerWindow, QObject* AObject, QObject* AParameters, TStringList* AErrors);
    ~TMoveLinked();
    TMoveLinked(const TMoveLinked&) = delete;
    TMoveLinked& operator=(const TMoveLinked&) = delete;

    void Run();

    // The row of the catalogue.
    static QString Description();

private:
    bool CheckParameters();
    void Report(const QString& ACaption, const QString& AText);
    bool PrepareImport(TKvIniFile& AIni, const QString& AStep);
    bool RunImport();
    bool PrepareExport(TKvIniFile& AIni, const QString& AStep);
    bool RunExport();
    void SetFormats(TKvIniFile& AIni, const QString& AStep, const QString& ASuffix);
    void Progress(int APosition, int ATotal, const QString& AStatus, bool AHideAtEnd);

    QObject* FOwnerWindow;
    QObject* FObject;
    QObject* FParameters;
    TStringList* FErrors;
    QString FFileName;
    QString FSection;
    QStringList FFilter;
    QStringList FRelation;
    std::unique_ptr<TKvPHPMove> FMove;
    std::unique_ptr<TClientDataSet> FData;
    TFormProgress* FProgress = nullptr;
};
