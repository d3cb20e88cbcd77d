#pragma once
// Helpers of the report tests: a temporary folder with templates written in code page 1251, the
// recording dialog service and shell, and an in-memory data set of invoices.
#include "framework/core/DialogService.h"
#include "framework/db/ClientDataSet.h"
#include "framework/platform/Shell.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestShell.h"
#include "framework/text/Cp1251.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class TReportFixture {
public:
    TReportFixture()
    {
        SetDialogs(&Dialogs);
        SetShell(&ShellRecorder);
    }
    ~TReportFixture()
    {
        SetDialogs(nullptr);
        SetShell(nullptr);
    }

    QString Path(const QString& AName) const { return Dir.filePath(AName); }
    // Writes the text in code page 1251 and returns the path.
    QString WriteTemplate(const QString& AName, const QString& AText) const
    {
        return WriteBytes(AName, TCp1251::Encode(AText));
    }
    QString WriteBytes(const QString& AName, const QByteArray& ABytes) const
    {
        QFile f(Path(AName));
        f.open(QIODevice::WriteOnly);
        f.write(ABytes);
        return Path(AName);
    }
    QByteArray ReadBytes(const QString& AName) const
    {
        QFile f(Path(AName));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString ReadText(const QString& AName) const { return TCp1251::Decode(ReadBytes(AName)); }
    bool Exists(const QString& AName) const { return QFile::exists(Path(AName)); }
    // Only the files the test wrote itself, no temporary leftovers.
    QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir Dir;
    TTestDialogService Dialogs;
    TTestShell ShellRecorder;
};

// Invoices: NUM, CLIENT, SUM, NOTE; the clients A, A, B in that order.
inline void FillInvoices(TClientDataSet& ds)
{
    ds.FieldDefs().Add(QStringLiteral("NUM"), ftInteger);
    ds.FieldDefs().Add(QStringLiteral("CLIENT"), ftString, 40);
    ds.FieldDefs().Add(QStringLiteral("SUM"), ftFloat);
    ds.FieldDefs().Add(QStringLiteral("NOTE"), ftString, 40);
    ds.CreateDataSet();
    ds.AppendRecord({1, QStringLiteral("Альфа"), 10.5, QVariant()});
    ds.AppendRecord({2, QStringLiteral("Альфа"), 20, QStringLiteral("срочно")});
    ds.AppendRecord({3, QStringLiteral("Бета {x}\\y"), 30, QVariant()});
    ds.First();
}
