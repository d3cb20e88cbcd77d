#pragma once
// Shared fixtures of the data-set tests: the canonical table and an event recorder.
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "framework/text/FormatSettings.h"

#include <QDate>
#include <QStringList>
#include <memory>

// ID, NAME, PRICE (a decimal), BORN (a date), ACTIVE: a Null, mixed case, Cyrillic, a date.
//   1 Alpha       10.5   15.01.2024  true
//   2 beta         2.5   31.12.2023  false
//   3 Ёлка       100     01.06.2024  true
//   4 (Null)     (Null)  (Null)      (Null)
//   5 Альфа        0.75  29.02.2020  false
//   6 ALPHA beta   7     01.01.2024  true
inline std::unique_ptr<TClientDataSet> MakeCanonicalTable()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->setObjectName(QStringLiteral("Canonical"));
    ds->FieldDefs().Add(QStringLiteral("ID"), ftInteger, 0, true);
    ds->FieldDefs().Add(QStringLiteral("NAME"), ftString, 30);
    ds->FieldDefs().Add(QStringLiteral("PRICE"), ftBCD, 4);
    ds->FieldDefs().Add(QStringLiteral("BORN"), ftDate);
    ds->FieldDefs().Add(QStringLiteral("ACTIVE"), ftBoolean);
    ds->CreateDataSet();
    auto d = [](int y, int m, int day) { return QVariant(QDateToDateTime(QDate(y, m, day))); };
    ds->AppendRecord({1, QStringLiteral("Alpha"), 10.5, d(2024, 1, 15), true});
    ds->AppendRecord({2, QStringLiteral("beta"), 2.5, d(2023, 12, 31), false});
    ds->AppendRecord({3, QStringLiteral("Ёлка"), 100.0, d(2024, 6, 1), true});
    ds->AppendRecord({4, QVariant(), QVariant(), QVariant(), QVariant()});
    ds->AppendRecord({5, QStringLiteral("Альфа"), 0.75, d(2020, 2, 29), false});
    ds->AppendRecord({6, QStringLiteral("ALPHA beta"), 7.0, d(2024, 1, 1), true});
    ds->MergeChangeLog();
    ds->First();
    return ds;
}

// The IDs of the view in cursor order (moves the cursor).
inline QList<int> ViewIds(TDataSet* ds, const QString& field = QStringLiteral("ID"))
{
    QList<int> ids;
    ds->First();
    while (!ds->Eof()) {
        ids << ds->FieldByName(field)->AsInteger();
        ds->Next();
    }
    return ids;
}

// Records the data set's events by name.
struct TEventRecorder {
    QStringList events;
    void Attach(TDataSet* ds)
    {
        auto rec = [this](const char* name) { return [this, name](TDataSet*) { events << QString::fromLatin1(name); }; };
        ds->BeforeOpen = rec("BeforeOpen");
        ds->AfterOpen = rec("AfterOpen");
        ds->BeforeClose = rec("BeforeClose");
        ds->AfterClose = rec("AfterClose");
        ds->BeforeInsert = rec("BeforeInsert");
        ds->AfterInsert = rec("AfterInsert");
        ds->BeforeEdit = rec("BeforeEdit");
        ds->AfterEdit = rec("AfterEdit");
        ds->BeforePost = rec("BeforePost");
        ds->AfterPost = rec("AfterPost");
        ds->BeforeCancel = rec("BeforeCancel");
        ds->AfterCancel = rec("AfterCancel");
        ds->BeforeDelete = rec("BeforeDelete");
        ds->AfterDelete = rec("AfterDelete");
        ds->BeforeScroll = rec("BeforeScroll");
        ds->AfterScroll = rec("AfterScroll");
        ds->BeforeRefresh = rec("BeforeRefresh");
        ds->AfterRefresh = rec("AfterRefresh");
        ds->OnNewRecord = rec("OnNewRecord");
    }
    QString Take()
    {
        const QString s = events.join(QLatin1Char(','));
        events.clear();
        return s;
    }
};

// A link that records the data events it hears.
class TRecordingLink : public TDataLink {
public:
    QStringList heard;
protected:
    void ActiveChanged() override { heard << QStringLiteral("active"); }
    void DataSetChanged() override { heard << QStringLiteral("change"); }
    void DataSetScrolled(int d) override { heard << QStringLiteral("scroll%1").arg(d); }
    void LayoutChanged() override { heard << QStringLiteral("layout"); }
    void RecordChanged(TField* f) override { heard << (f ? QStringLiteral("field:") + f->FieldName() : QStringLiteral("record")); }
    void EditingChanged() override { heard << QStringLiteral("editing"); }
};
