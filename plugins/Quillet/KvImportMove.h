#pragma once
// TKvImportMove: the settings of the scanner import (section "SCANNER_DLL" of the window
// parameter file) and the import of the scanner's values file into a window's data set.
// TKvImportMoveTXT reads the delimited text format: it runs the vendor's extraction program,
// finds the values file (in the temporary folder, on a removable drive, or by asking) and reads
// it; its InitDevice writes the scanner's parameter file and runs the initialisation program.
// The settings are edited in the settings dialog (KvEditImportMove, KvImportMoveEditor.h).
#include "framework/core/Component.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class TClientDataSet;
class TDataSet;

struct TKvComparisonStruct {
    QString SourceField; // "FIELD_<n>" of the values file
    QString DestField;   // a field of the window's data set
    QString ParamName;   // the scanner's name of the parameter
};

class TKvImportMove : public TComponent {
    Q_OBJECT
public:
    explicit TKvImportMove(QObject* AOwner = nullptr);
    ~TKvImportMove() override;

    QString FFormat = QStringLiteral("TXT");
    QString FSeparator = QStringLiteral(";");
    int FSeparatorIndex = 0; // 0 own text, 1 blank, 2 tab
    QString FFilePath;       // values file, relative to the temporary folder (and a removable root)
    QString FInitFilePath;   // parameter file, relative to the temporary folder
    QString FExeFilePath;    // extraction program, relative to the host program's folder
    QString FExeInitFilePath;
    bool FSearchOnRemovableDisk = false;
    QList<TKvComparisonStruct> FComparisons;

    void LoadFromFile(const QString& AFileName, const QString& ASection);
    void SaveToFile(const QString& AFileName, const QString& ASection) const;
    void CopyTo(TKvImportMove* ADest) const;
    static void FillFormats(QStringList& AList);
    QString GetDestField(const QString& ASourceField) const;

    // Fills the own data set from the values file and appends its rows to ADataSet.
    void Import(TDataSet* ADataSet);
    TClientDataSet* ValuesDataSet() const { return FValuesDataSet.get(); }

    virtual void Load(TClientDataSet* ADataSet);
    virtual void InitDevice();

protected:
    std::unique_ptr<TClientDataSet> FValuesDataSet;
};

class TKvImportMoveTXT : public TKvImportMove {
    Q_OBJECT
public:
    using TKvImportMove::TKvImportMove;

    void Load(TClientDataSet* ADataSet) override;
    void InitDevice() override;
    void CreateFields(const QStringList& AFirstLine, TClientDataSet* ADataSet);
    // The host program's folder (KV_APP_PATH redirects it).
    static QString GetExeDir();
    // The roots of the mounted removable drives; KV_REMOVABLE_ROOTS (";"-separated) names others.
    static QStringList RemovableRoots();
    // A line cut at the separator, each value trimmed; a separator at the very end adds nothing.
    static QStringList SplitLine(const QString& ALine, const QString& ASeparator);
    // The parameter file's line of a scanner parameter name.
    static QString ParamLine(const QString& AName);
};

// Runs AProgram with AParameters in AWorkDir (the program's folder when empty) through the
// program's shell and waits for its end; the shell processes the host's messages while it waits,
// whatever the wait slice. False when it could not be started.
bool KvRunAndWait(const QString& AProgram, const QString& AParameters, const QString& AWorkDir, int AWaitSlice);
