#pragma once
// TStringList with the VCL semantics over a list of strings with attached objects.
#include "framework/core/Events.h"
#include "framework/text/TextFile.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList {
public:
    TStringList() = default;
    TStringList(const QStringList& strings); // NOLINT: a list converts freely
    TStringList(const TStringList& other) = default;
    TStringList& operator=(const TStringList& other) = default;

    int Count() const { return int(FItems.size()); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    QString Strings(int index) const;
    QString operator[](int index) const { return Strings(index); }
    void SetStrings(int index, const QString& s);
    // Attached objects are not owned; one that is destroyed reads back as nullptr.
    QObject* Objects(int index) const;
    void SetObjects(int index, QObject* object);
    // A value attached to a line (Delphi code kept numbers in Objects).
    QVariant Data(int index) const;
    void SetData(int index, const QVariant& data);

    int Add(const QString& s);
    int AddObject(const QString& s, QObject* object);
    int AddData(const QString& s, const QVariant& data);
    void AddStrings(const TStringList& other);
    void AddStrings(const QStringList& other);
    void Append(const QString& s) { Add(s); }
    void Insert(int index, const QString& s);
    void InsertObject(int index, const QString& s, QObject* object);
    void Delete(int index);
    void Clear();
    void Exchange(int a, int b);
    void Move(int from, int to);
    void Assign(const TStringList& other);

    int IndexOf(const QString& s) const;
    int IndexOfName(const QString& name) const;
    int IndexOfObject(const QObject* object) const;
    // Binary search of a sorted list: true when found; index is where s is or would go.
    bool Find(const QString& s, int& index) const;

    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates d) { FDuplicates = d; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool cs);
    void Sort();
    void CustomSort(const std::function<int(const TStringList& list, int a, int b)>& compare);

    // Every line followed by CR LF; setting splits at CR LF, LF or CR.
    QString Text() const;
    void SetText(const QString& text);
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar c) { FDelimiter = c; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar c) { FQuoteChar = c; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool v) { FStrictDelimiter = v; }
    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar c) { FNameValueSeparator = c; }

    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QString& value);
    QString Values(const QString& name) const;
    void SetValues(const QString& name, const QString& value); // an empty value deletes the line

    void LoadFromFile(const QString& path, TTextEncoding encoding = teCp1251);
    void SaveToFile(const QString& path, TTextEncoding encoding = teCp1251) const;

    QStringList ToStringList() const;
    bool Equals(const TStringList& other) const;

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

    // The comparison the list uses for search and order.
    int CompareStrings(const QString& a, const QString& b) const;

private:
    struct TItem {
        QString S;
        QPointer<QObject> Object;
        QVariant Data;
    };
    void CheckIndex(int index) const;
    int InsertItem(int index, TItem item);
    int AddItem(TItem item);
    void Changing();
    void Changed();

    QList<TItem> FItems;
    bool FSorted = false;
    bool FCaseSensitive = false;
    TDuplicates FDuplicates = dupIgnore;
    QChar FDelimiter = QLatin1Char(',');
    QChar FQuoteChar = QLatin1Char('"');
    QChar FNameValueSeparator = QLatin1Char('=');
    bool FStrictDelimiter = false;
    int FUpdateCount = 0;
};

// The lines of a text without their line ends: CR LF, a lone CR and a lone LF each end a line; a
// line end at the very end adds no empty line, and an empty text has no lines (as SetText).
QStringList SplitLines(const QString& text);
