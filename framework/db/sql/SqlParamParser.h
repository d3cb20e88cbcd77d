#pragma once
// Finds the parameters of an SQL text for every back end: ":NAME" (letters including Cyrillic,
// digits, "_", "$", "." — "Master.ID" is one name), ':"quoted name"' and positional "?".
// Quoted strings, quoted identifiers and comments are skipped. The driver gets "?" everywhere.
#include <QString>
#include <QStringList>

struct TParsedSql {
    QString Sql;          // the text with every parameter replaced by "?"
    QStringList Names;    // one per "?" in order; empty for positional parameters
    bool Positional = false;
    int Count() const { return Names.size(); }
};

class TSqlParamParser {
public:
    // ESqlError "Нельзя смешивать позиционные и именованные параметры" when both kinds occur.
    static TParsedSql Parse(const QString& sql);
    // The text without its comments (quoted text kept): some drivers see markers in them.
    static QString StripComments(const QString& sql);
    // The distinct names without case, in first-occurrence order.
    static QStringList DistinctNames(const TParsedSql& parsed);
};
