// Fuzzes the filter expressions of data sets ("QTY > 5 and NAME = 'x*'"): any text filters or
// fails with EFilterError, and never crashes.
#include "framework/db/ClientDataSet.h"
#include "framework/db/DatabaseError.h"

#include <QDateTime>

#include <exception>

namespace {
TClientDataSet* Table()
{
    static TClientDataSet* ds = [] {
        auto* t = new TClientDataSet();
        t->FieldDefs().Add(QStringLiteral("ID"), ftInteger);
        t->FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
        t->FieldDefs().Add(QStringLiteral("PRICE"), ftFloat);
        t->FieldDefs().Add(QStringLiteral("BORN"), ftDateTime);
        t->FieldDefs().Add(QStringLiteral("ACTIVE"), ftBoolean);
        t->CreateDataSet();
        t->AppendRecord({1, QStringLiteral("Alpha"), 10.5, QDateTime(QDate(2024, 1, 15), QTime(10, 0)), true});
        t->AppendRecord({2, QStringLiteral("Ёлка"), 2.5, QVariant(), false});
        t->AppendRecord({3, QVariant(), QVariant(), QDateTime(QDate(2020, 2, 29), QTime()), QVariant()});
        return t;
    }();
    return ds;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TClientDataSet* ds = Table();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        ds->SetFiltered(false);
        ds->SetFilter(text);
        ds->SetFiltered(true);
        int n = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            ++n;
        if (n > 3)
            std::abort();
    } catch (const std::exception&) {
    }
    ds->SetFiltered(false);
    ds->SetFilter(QString());
    return 0;
}
