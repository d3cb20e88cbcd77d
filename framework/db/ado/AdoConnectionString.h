#pragma once
// Translates ADO connection strings to the back ends the system runs on:
//  - Microsoft.Jet.OLEDB.4.0 / 3.51 / ACE.OLEDB.12.0 with "Data Source" = a file: SQLite on that
//    very file (a file still in MS Access form is converted when the connection opens, see
//    TAccessConverter; an Excel source is refused);
//  - MSDASQL, or no provider with "DSN=" / "Driver=": ODBC;
//  - any other provider or a "File Name=...udl" reference: refused, the string masked.
#include <QList>
#include <QPair>
#include <QString>

class TAdoConnectionString {
public:
    enum TTarget { atSQLite, atODBC };

    struct TResult {
        TTarget Target = atSQLite;
        QString Database; // SQLite: the file path; ODBC: the ODBC connection string
        bool AccessFile = false; // SQLite: the file is still an MS Access database
    };

    // EDatabaseError with a masked text when the string cannot be used.
    static TResult Translate(const QString& text);

    // "key=value;..." with values in "..." or '...' ({...} kept as written); keys keep their case.
    static QList<QPair<QString, QString>> Parse(const QString& text);

    // A value written so that Parse reads it back as it is: in "..." with its quotes doubled when it
    // holds ";" or a quote, starts with "{" or has blanks at either end.
    static QString QuoteValue(const QString& value);

    // The string with "User ID" and "Password" after its own keys, as ADO's Open(user, password)
    // passes them to the provider; an empty login or password leaves the string's own key alone.
    static QString WithLogon(const QString& text, const QString& login, const QString& password);
};
