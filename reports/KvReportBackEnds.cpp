// The back ends of the report types: one registry by type, holding this build's own back ends
// from its first use, where a program may register others or replace one.
#include "reports/KvBaseExport.h"
#include "reports/KvSheetReport.h"
#include "reports/KvTextReport.h"
#include "reports/KvWordReport.h"

#include <QHash>

namespace {
QHash<int, TKvBaseExport::TBackEndFactory>& BackEnds()
{
    static QHash<int, TKvBaseExport::TBackEndFactory> factories;
    return factories;
}

// The back ends of this build: text and HTML through the text back end, RTF through the RTF one;
// Word, Excel and OpenOffice through the office engine (LibreOffice, loaded when a run needs it:
// without it such a run names what to install).
void RegisterBuiltInBackEnds()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    auto text = [](TKvBaseExport* AOwner) -> TKvBaseExport* { return new TKvTextReport(AOwner); };
    BackEnds().insert(trHTML, text);
    BackEnds().insert(trTXT, text);
    BackEnds().insert(trRTF, [](TKvBaseExport* AOwner) -> TKvBaseExport* { return new TKvRTFReport(AOwner); });
    BackEnds().insert(trWord, [](TKvBaseExport* AOwner) -> TKvBaseExport* { return new TKvWordReport(AOwner); });
    BackEnds().insert(trExcel, [](TKvBaseExport* AOwner) -> TKvBaseExport* { return new TKvExcelReport(AOwner); });
    BackEnds().insert(trOpenOffice,
                      [](TKvBaseExport* AOwner) -> TKvBaseExport* { return new TKvOpenOfficeReport(AOwner); });
}
} // namespace

void TKvBaseExport::RegisterBackEnd(TTypeReport AType, const TBackEndFactory& AFactory)
{
    RegisterBuiltInBackEnds();
    BackEnds().insert(AType, AFactory);
}

bool TKvBaseExport::BackEndAvailable(TTypeReport AType)
{
    RegisterBuiltInBackEnds();
    return BackEnds().contains(AType) && BackEnds().value(AType);
}

TKvBaseExport* TKvBaseExport::CreateReport()
{
    if (!BackEndAvailable(FTypeReport))
        throw EKvReportTypeUnavailable(
            QStringLiteral("Тип отчёта %1 недоступен в этой версии программы. Выберите в настройках отчёта "
                           "тип HTML, TXT или RTF.")
                .arg(TypeReportName(FTypeReport)));
    TKvBaseExport* back = BackEnds().value(FTypeReport)(this);
    if (!back)
        throw EKvReportTypeUnavailable(
            QStringLiteral("Тип отчёта %1 недоступен в этой версии программы.").arg(TypeReportName(FTypeReport)));
    return back;
}
