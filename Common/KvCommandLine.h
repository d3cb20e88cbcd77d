#pragma once
// The program's command line: switches ("/NAME") each with a list of name=value parameters.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

// The parameters of one switch: lines "name=value" (name empty for a parameter without "=").
class TParamList {
public:
    int Count() const { return FLines.size(); }
    const QStringList& Lines() const { return FLines; }
    QString Strings(int index) const { return FLines.at(index); }
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    void Add(const QString& line) { FLines.append(line); }
    void Clear() { FLines.clear(); }
    // Position of the first parameter with that name, ignoring case; -1 when none.
    int IndexOfName(const QString& name) const;
    // The value of the parameter with the trimmed name (ignoring case); empty when none.
    QString ParamValueByName(const QString& paramName) const;

private:
    QStringList FLines;
};

// The switches in command-line order; each owns its parameter list.
class TSwitchList {
public:
    int Count() const { return int(FItems.size()); }
    QString Strings(int index) const { return FItems.at(size_t(index)).Name; }
    // Appends a switch with a new, empty parameter list; returns its index.
    int AddSwitch(const QString& switchName);
    // Index of the first switch with the trimmed name, ignoring case; -1 when none.
    int IndexOf(const QString& switchName) const;
    // The parameters of the first switch with the trimmed name, ignoring case; nullptr when none.
    TParamList* GetParamsBySwitchName(const QString& switchName) const;
    TParamList* ParamsByName(const QString& switchName) const { return GetParamsBySwitchName(switchName); }
    TParamList* GetParamsBySwitchIndex(int index) const { return FItems.at(size_t(index)).Params.get(); }
    TParamList* ParamsByIndex(int index) const { return GetParamsBySwitchIndex(index); }
    void Clear() { FItems.clear(); }

private:
    struct TItem {
        QString Name;
        std::unique_ptr<TParamList> Params;
    };
    std::vector<TItem> FItems;
};

// One record of the switch table: one per parameter, in order.
struct TSwitchTableRecord {
    int CodeSwitch = 0;   // "CODE_SWITCH": index of the switch in Switches()
    QString SwitchName;   // "SWITCH_NAME": the switch block as written, with its "/"
    QString KeyName;      // "KEY_NAME"
    QString KeyValue;     // "KEY_VALUE"
};

class TKvCommandLine : public QObject {
    Q_OBJECT
public:
    using TSwitchEvent = std::function<void(const QString& switchName, TParamList* params)>;

    // Takes the parameter line from the running process's arguments.
    explicit TKvCommandLine(QObject* owner = nullptr);
    // Takes the given parameter line (the command line without the program path).
    TKvCommandLine(const QString& paramLine, QObject* owner);
    ~TKvCommandLine() override;

    // The command line without the program path: a quoted program path is cut up to its
    // closing quote, an unquoted one up to the first blank; the rest is trimmed.
    static QString ParamLineFromCommandLine(const QString& commandLine);
    // One command line from separate arguments, quoted so that Parse gives back each argument
    // as one block: a double quote becomes "/" and a quote, blanks are kept inside quotes.
    static QString CommandLineFromArguments(const QStringList& arguments);

    const QString& ParamLine() const { return FParamLine; }
    void SetParamLine(const QString& paramLine) { FParamLine = paramLine; }
    const QString& ParseError() const { return FParseError; }
    bool Parsed() const { return FParsed; }

    // Parses ParamLine(); false with ParseError() set when the double quotes do not pair up.
    bool Parse();
    void Clear();

    int SwitchCount() const { return FSwitches.Count(); }
    int GetSwitchCount() const { return SwitchCount(); }
    bool SwitchExists(const QString& switchName) const;
    const TSwitchList& Switches() const { return FSwitches; }
    // Fills list with the blocks, quotes removed and escaped quotes restored.
    void GetBlockList(QStringList* list) const;
    const QVector<TSwitchTableRecord>& SwitchTable() const { return FTable; }

    TSwitchEvent OnSwitch;

private:
    QString FParseError;
    QString FParamLine;
    QStringList FBlocks;
    TSwitchList FSwitches;
    QVector<TSwitchTableRecord> FTable;
    bool FParsed = false;
};

// The text of the quote error (its first letter is a Latin capital H, as the program always had it).
extern const QString KvCommandLineQuoteError;
