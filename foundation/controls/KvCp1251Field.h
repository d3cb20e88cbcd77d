#pragma once
// A text the user types for a configuration file (a name, a caption, a filter, a value) must fit
// code page 1251, the files' encoding. The dialog that takes it checks it while it is still open:
// a character the code page lacks is refused there, naming the field, and the dialog stays as the
// user left it, so nothing typed is lost.
#include <QString>
#include <QStringList>

class QTableWidget;
class QWidget;

// The refusal naming the field and the first character code page 1251 lacks; empty when the text fits.
QString KvCp1251FieldError(const QString& AField, const QString& AText);
// The same over several lines (a list, a memo).
QString KvCp1251FieldError(const QString& AField, const QStringList& ALines);

// Raises EEncodingError with that refusal when the text does not fit.
void KvCheckCp1251Field(const QString& AField, const QString& AText);
void KvCheckCp1251Field(const QString& AField, const QStringList& ALines);

// Interactive: true when the text fits. Otherwise tells the user in an error box naming the field,
// gives AFocus (when given) the focus, the bad character selected where the widget is a line edit,
// and returns false: the caller keeps its dialog open.
bool KvAcceptCp1251Field(const QString& AField, const QString& AText, QWidget* AFocus = nullptr);
bool KvAcceptCp1251Field(const QString& AField, const QStringList& ALines, QWidget* AFocus = nullptr);

// Every cell of a table; otherwise the cell is made current (its page brought to the front), the
// user told naming the column, and false.
bool KvAcceptCp1251Table(QTableWidget* ATable);
