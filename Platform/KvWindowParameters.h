#pragma once
// The parameters a data window receives (menu row, drill-down, modal call) and those its
// "EXTRA_LINK" section configures: the parameter text with seven TAB-closed items per parameter
// (name, type, from, to, sign, value, switch), the section's "PARAM_*" keys, and the values the
// window's query takes by parameter name.
#include <QList>
#include <QString>

#include <functional>

class TKvIniFile;

struct TKvWindowParameter {
    QString Name;
    QString Type = QStringLiteral("FILTER");
    QString FieldFrom;
    QString FieldTo;
    QString Sign = QStringLiteral("=");
    QString Value;
    QString Switch;
};

class TKvWindowParameters {
public:
    QList<TKvWindowParameter> Items;

    // Reads a parameter text (either separator between parameters: character 15 or CR LF).
    void SetParametersText(const QString& AText);
    QString ParametersText() const;
    // Reads the configured parameters of a section; nothing when the section is missing.
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    // The values that come from outside: APP_VARIABLE from the variable of the "from" name,
    // DEFAULT always and IFEMPTY for an empty value from the switch's value.
    void ReadOutside(const std::function<QString(const QString& AName)>& AVariable);
    // The value of the parameter named AName (trimmed, without case); the last one wins.
    bool FindValue(const QString& AName, QString& AValue) const;
};
