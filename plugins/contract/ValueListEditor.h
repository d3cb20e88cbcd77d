#pragma once
// TValueListEditor: a two-column grid of names and values ("name=value" lines), the list the host
// hands to a plug-in library: its catalogue call fills one, a button procedure reads its
// parameters ("FileName", "SecsionName", "InnerFilter") from one. Libraries also use it as the
// editor of name-value settings in their dialogs.
#include <QStringList>
#include <QTableWidget>

class TValueListEditor : public QTableWidget {
    Q_OBJECT
public:
    explicit TValueListEditor(QWidget* parent = nullptr);

    // Appends (AAppend) or inserts before the current row a row; its index.
    int InsertRow(const QString& AKeyName, const QString& AValue, bool AAppend);
    void DeleteRow(int ARow);
    // Removes every row.
    void ClearRows();
    int DataRowCount() const { return rowCount(); }

    QString Keys(int ARow) const;
    void SetKeys(int ARow, const QString& AKey);
    QString ValueAt(int ARow) const;
    void SetValueAt(int ARow, const QString& AValue);
    // The value of the first row with that name (compared without case); empty when there is none.
    Q_INVOKABLE QString Values(const QString& AKeyName) const;
    // Sets the value of the row with that name, appending a row when there is none.
    void SetValues(const QString& AKeyName, const QString& AValue);
    // The rows as "name=value" lines, and back (a line without "=" is a name with an empty value).
    Q_INVOKABLE QStringList Strings() const;
    void SetStrings(const QStringList& ALines);

    // The column titles.
    void SetTitleCaptions(const QString& AKeyTitle, const QString& AValueTitle);
    // Whether names can be edited in place (values always can).
    void SetKeysEditable(bool AValue);
    // Whether the user adds rows (Insert before the current row, Down on a named last row) and
    // deletes them (Ctrl+Delete); names then stay unique (without case): a name another row holds
    // is refused with a message and the old name comes back.
    void SetRowsEditable(bool AValue);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void SetCell(int ARow, int AColumn, const QString& AText);
    void AddEmptyRow(int ARow);
    void KeyEdited(QTableWidgetItem* AItem);
    bool FKeysEditable = false;
    bool FRowsEditable = false;
    bool FSetting = false;
};
