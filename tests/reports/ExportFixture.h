#pragma once
// Helpers of the export tests: the small data set every format is checked with (Cyrillic text, an
// apostrophe, a value "=1+1", Nulls, a date, a money value, a long memo) shown in a grid view, the
// recording dialog service and shell, and the special folders in a temporary folder.
#include "framework/core/DialogService.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/DataSource.h"
#include "framework/platform/Shell.h"
#include "framework/testsupport/TestDialogService.h"
#include "framework/testsupport/TestFolders.h"
#include "framework/testsupport/TestShell.h"
#include "framework/text/FormatSettings.h"
#include "framework/ui/DBGridModel.h"

#include <QDir>
#include <QTableView>

inline QString ExportLongMemo()
{
    QString memo;
    for (int i = 0; memo.size() < 400; ++i)
        memo += QStringLiteral("Длинное примечание номер %1; ").arg(i);
    return memo + QStringLiteral("конец");
}

struct TExportRow {
    QVariant Id, Name, Amount, Date, Note;
};

inline QList<TExportRow> ExportRows()
{
    return {
        {1, QStringLiteral("Ёлка «Зимняя», Иванов"), 1234.5, EncodeDate(2024, 3, 15),
         QStringLiteral("O'Brien & <Co> \"quoted\"")},
        {2, QStringLiteral("=1+1"), QVariant(), QVariant(), ExportLongMemo()},
        {3, QVariant(), -0.99, EncodeDate(1999, 12, 31), QStringLiteral("д'Артаньян; ещё")},
    };
}

inline QStringList ExportCaptions()
{
    return {QStringLiteral("Код"), QStringLiteral("Наименование"), QStringLiteral("Сумма"), QStringLiteral("Дата"),
            QStringLiteral("Примечание")};
}

class TExportFixture {
public:
    explicit TExportFixture(int AExtraRows = 0)
    {
        SetDialogs(&Dialogs);
        SetShell(&ShellRecorder);
        // The wizard's settings file lives in the XDG config folder: a fresh one per test.
        Folders.SetEnv("XDG_CONFIG_HOME", Folders.Root() + QStringLiteral("config"));
        auto& defs = Data.FieldDefs();
        defs.Add(QStringLiteral("ID"), ftInteger);
        defs.Add(QStringLiteral("NAME"), ftString, 60);
        defs.Add(QStringLiteral("AMOUNT"), ftCurrency);
        defs.Add(QStringLiteral("D"), ftDate);
        defs.Add(QStringLiteral("NOTE"), ftMemo);
        defs.Add(QStringLiteral("SECRET"), ftString, 10);
        Data.CreateDataSet();
        const QStringList caps = ExportCaptions();
        for (int i = 0; i < caps.size(); ++i)
            Data.Fields(i)->SetDisplayLabel(caps[i]);
        // A field the grid does not show is never offered.
        Data.FieldByName(QStringLiteral("SECRET"))->SetVisible(false);
        for (const TExportRow& r : ExportRows())
            Data.AppendRecord({r.Id, r.Name, r.Amount, r.Date, r.Note, QStringLiteral("hidden")});
        for (int i = 0; i < AExtraRows; ++i)
            Data.AppendRecord({100 + i, QStringLiteral("Строка %1").arg(i), i * 1.5, EncodeDate(2024, 1, 1), QVariant(),
                               QVariant()});
        Data.First();
        Source.SetDataSet(&Data);
        Model.SetDataSource(&Source);
        Grid.setModel(&Model);
        Grid.resize(500, 200);
    }
    ~TExportFixture()
    {
        SetDialogs(nullptr);
        SetShell(nullptr);
    }
    QString Path(const QString& AName) const { return QDir(Folders.Root() + QStringLiteral("documents")).filePath(AName); }

    TTestFolders Folders;
    TTestDialogService Dialogs;
    TTestShell ShellRecorder;
    TClientDataSet Data;
    TDataSource Source;
    TDBGridModel Model;
    QTableView Grid;
};
