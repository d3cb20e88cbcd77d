#pragma once
// The filter language of data sets: parsing, binding to field types and evaluation.
//
//   or = and {OR and}; and = not {AND not}; not = NOT not | cmp;
//   cmp = sum [op sum | LIKE sum | IN "(" list ")" | IS [NOT] NULL];
//   sum = term {("+"|"-") term}; term = unary {("*"|"/") unary};
//   unary = "-" unary | number | string | NULL | TRUE | FALSE | field | func "(" [list] ")" | "(" or ")"
//
// Keywords ignore case; /* comments */ are skipped. A field is a bare name or [any text]. A
// literal compared with a field takes the field's type. Comparing a Null value is unknown, and
// unknown is false at the top. Errors raise EFilterError with the position (from 1).
#include "framework/db/FieldDefs.h"
#include "framework/db/RecordStore.h"

#include <functional>
#include <memory>

class TFilterExpression {
public:
    struct FieldRef {
        int column = -1;
        TFieldType type = ftUnknown;
    };
    // Resolves a field name to a store column and type; returns an error text (empty when found).
    using Resolver = std::function<QString(const QString& name, FieldRef& ref)>;

    ~TFilterExpression();
    // Parses and binds; throws EFilterError.
    static std::unique_ptr<TFilterExpression> Parse(const QString& text, const Resolver& resolver,
                                                    bool caseInsensitive, bool noPartialCompare);
    // True when the record satisfies the expression (unknown is false).
    bool Matches(const TRecordStore& store, TRecordId id) const;
    // An empty text gives no expression.
    bool IsEmpty() const { return !FRoot; }

    struct Node;

private:
    TFilterExpression();
    std::unique_ptr<Node> FRoot;
};
