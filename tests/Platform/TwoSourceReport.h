#pragma once
// The report of the tests on the database servers: a master source M and a second source D, side
// by side or D a detail of M, each a query of the IDs of one table, written by a template that
// prints "M<id>;" per master record (with "D<id>," for each of its details after a ":") and, side
// by side, "|" and "D<id>," for every row of D.
#include "data/KvMetaData.h"
#include "reports/KvBaseExport.h"

#include <QString>
#include <QStringList>

#include <functional>

struct TTwoSourceReport {
    QString Master, Second;           // the sources' names; their first letters mark the rows
    QString MasterSql;                // SELECT ID ... of the master
    QString SecondSql;                // SELECT ID ... of the second source, all its rows
    QString DetailSql;                // the same for one master record: "%1" is the master's ID, a
                                      // macro of the master's field in the report
    TDataTechnology Technology = dtBDE;
    QString Database;
    bool Detail = false;              // the second source a detail of the master
    bool Two = true;                  // false: the master alone

    // The template's text.
    QString Template() const
    {
        const QString m = Master.left(1), d = Second.left(1);
        QString body = QStringLiteral("[ROLLTEXT.%1]%2[%1.ID]").arg(Master, m);
        if (Two && Detail)
            body += QStringLiteral(":[ROLLTEXT.%1]%2[%1.ID],[/ROLLTEXT.%1]").arg(Second, d);
        body += QStringLiteral(";[/ROLLTEXT.%1]").arg(Master);
        if (Two && !Detail)
            body += QStringLiteral("|[ROLLTEXT.%1]%2[%1.ID],[/ROLLTEXT.%1]").arg(Second, d);
        return body;
    }

    // The report's sources and tags.
    void AddSources(TKvBaseExport& AReport) const
    {
        const auto define = [this](TExtKvMetaSource* ASource, const QString& ASql) {
            TKvMetaData& md = *ASource->MetaData();
            md.DataTechnology = Technology;
            md.DataType = dtQuery;
            md.DataBaseName = Database;
            md.SQL.SetText(ASql);
            md.MetaFields.AddMetaField(QStringLiteral("ID"), QString(), QString(), QString(), QString());
        };
        define(AReport.AddMetaSource(Master), MasterSql);
        AReport.Tags().AddTag(QStringLiteral("%1|ID|[%1.ID]||").arg(Master));
        if (!Two)
            return;
        TExtKvMetaSource* second = AReport.AddMetaSource(Second);
        define(second, Detail ? DetailSql.arg(QStringLiteral("[%1.ID]").arg(Master)) : SecondSql);
        if (Detail)
            second->MasterName = Master;
        AReport.Tags().AddTag(QStringLiteral("%1|ID|[%1.ID]||").arg(Second));
    }

    // The text the report writes, from the rows ARows reads (the first column of a query's rows).
    QString Expected(const std::function<QStringList(const QString&)>& ARows) const
    {
        const QString m = Master.left(1), d = Second.left(1);
        QString text;
        for (const QString& id : ARows(MasterSql)) {
            text += m + id;
            if (Two && Detail) {
                text += QLatin1Char(':');
                for (const QString& detail : ARows(DetailSql.arg(id)))
                    text += d + detail + QLatin1Char(',');
            }
            text += QLatin1Char(';');
        }
        if (Two && !Detail) {
            text += QLatin1Char('|');
            for (const QString& id : ARows(SecondSql))
                text += d + id + QLatin1Char(',');
        }
        return text;
    }
};
