#pragma once
// Button procedures of plug-in libraries: a button whose procedure is library "." procedure runs
// that export of the library in the program's library folder on the window's data, by the
// contract of plugins/contract/KvPluginContract.h: the window, the data set, the parameter rows
// ("FileName", "SecsionName", for grid windows "InnerFilter") and an error list (line 0 the
// message, the rest its details). The objects stay the host's.
#include <QObject>
#include <QString>
#include <QStringList>

class TDataSet;

// The parameter rows as the libraries read them: by name through "Values".
class TKvPluginParameters : public QObject {
    Q_OBJECT
public:
    explicit TKvPluginParameters(QObject* AOwner = nullptr) : QObject(AOwner) {}
    // "name=value" rows in order.
    QStringList Rows;
    Q_INVOKABLE QString Values(const QString& AKeyName) const;
    Q_INVOKABLE QStringList Strings() const { return Rows; }
};

// Runs the procedure and shows what went wrong (library missing or of another contract version,
// export missing, an exception, the library's error lines); true when it ran without errors.
bool KvRunButtonProcedure(QObject* AWindow, TDataSet* ADataSet, const QString& ALibrary, const QString& AProcedure,
                          const QStringList& AParameters);
