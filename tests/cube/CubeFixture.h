#pragma once
// Small in-memory data sets for the cube tests.
#include "framework/db/ClientDataSet.h"
#include "framework/text/FormatSettings.h"

#include <QVariant>
#include <memory>

struct TCubeField {
    QString Name;
    TFieldType Type;
    QString Label = QString();
};

// A client data set with the given fields and rows (QVariant() is Null).
inline std::unique_ptr<TClientDataSet> MakeCubeDataSet(const QList<TCubeField>& fields,
                                                       const QList<QVariantList>& rows)
{
    auto ds = std::make_unique<TClientDataSet>();
    for (const TCubeField& f : fields)
        ds->FieldDefs().Add(f.Name, f.Type, f.Type == ftString ? 40 : 0);
    ds->CreateDataSet();
    for (const TCubeField& f : fields)
        if (!f.Label.isEmpty())
            ds->FieldByName(f.Name)->SetDisplayLabel(f.Label);
    for (const QVariantList& r : rows)
        ds->AppendRecord(r);
    ds->First();
    return ds;
}

inline QVariant Day(int y, int m, int d) { return QVariant(EncodeDate(y, m, d)); }
