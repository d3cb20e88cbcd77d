#include "foundation/controls/KvControlTypes.h"
#include "foundation/controls/KvCommandPictures.h"

#include "framework/core/ShortCut.h"
#include "framework/ui/Pictures.h"

#include <QApplication>
#include <QHash>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

// Key names and pictures of the controls.
QKeySequence KvHotKeyToShortCut(const QString& AText)
{
    return TextToShortCut(AText);
}

QIcon KvPicture(const QString& AName)
{
    const QString name = AName.trimmed();
    if (name.isEmpty() || name.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0)
        return {};
    // The program's own commands whose pictures the resources do not hold: the icon theme's.
    static const QHash<QString, QString> theme = {
        {QStringLiteral("GRID_FIND_AGAIN"), QStringLiteral("go-down-search")},
        {QStringLiteral("GRID_SORT"), QStringLiteral("view-sort")},
        {QStringLiteral("GRID_HOME"), QStringLiteral("go-top")},
        {QStringLiteral("GRID_END"), QStringLiteral("go-bottom")},
        {QStringLiteral("GRID_EXPORT"), QStringLiteral("document-export")},
        {QStringLiteral("GRID_REFRESH"), QStringLiteral("view-refresh")},
        {QStringLiteral("GRID_COLOR"), QStringLiteral("format-fill-color")},
        {QStringLiteral("GRID_DELETE"), QStringLiteral("edit-delete")},
        {QStringLiteral("OK"), QStringLiteral("dialog-ok")},
        {QStringLiteral("SHOW_PICTURE"), QStringLiteral("view-preview")},
        {QStringLiteral("COLLECT_DATA"), QStringLiteral("document-import")},
        {QStringLiteral("GRID_ADD"), QStringLiteral("list-add")},
        {QStringLiteral("GRID_ADDMAKET"), QStringLiteral("edit-copy")},
        {QStringLiteral("GRID_EDIT"), QStringLiteral("document-edit")},
        {QStringLiteral("COPY"), QStringLiteral("edit-copy")},
        {QStringLiteral("PRINT"), QStringLiteral("document-print")},
        {QStringLiteral("RUN"), QStringLiteral("system-run")},
        {QStringLiteral("CUBE_TRANSPOSE"), QStringLiteral("transform-rotate")},
        {QStringLiteral("CUBE_FACTS"), QStringLiteral("view-list-text")},
        {QStringLiteral("CUBE_DRILLDOWN"), QStringLiteral("table")},
        {QStringLiteral("CUBE_PREFER"), QStringLiteral("configure")},
        {QStringLiteral("CUBE_PERCENT"), QStringLiteral("format-number-percent")},
        {QStringLiteral("CUBE_FILTER"), QStringLiteral("view-filter")},
        {QStringLiteral("CUBE_CHART"), QStringLiteral("office-chart-bar")},
        {QStringLiteral("CHART_3D"), QStringLiteral("draw-cuboid")},
        {QStringLiteral("CHART_AXIS"), QStringLiteral("labplot-axis-horizontal")},
        {QStringLiteral("CHART_ANGEL"), QStringLiteral("format-text-direction-vertical")},
        {QStringLiteral("CHART_WHITE"), QStringLiteral("color-fill")},
        {QStringLiteral("CHART_TYPE"), QStringLiteral("office-chart-line")},
        {QStringLiteral("CHART_MARK"), QStringLiteral("tag")},
        {QStringLiteral("CHART_LEGEND"), QStringLiteral("view-list-details")},
        {QStringLiteral("CHART_BACK"), QStringLiteral("go-previous")},
        {QStringLiteral("CHART_POINTDATA"), QStringLiteral("zoom-in")},
        {QStringLiteral("GRAPH_SCALEX"), QStringLiteral("zoom-fit-width")},
        {QStringLiteral("GRAPH_SCALEY"), QStringLiteral("zoom-fit-height")},
        {QStringLiteral("RICHEDIT_OPEN"), QStringLiteral("document-open")},
        {QStringLiteral("RICHEDIT_SAVE"), QStringLiteral("document-save")},
        {QStringLiteral("RICHEDIT_PREVIEW"), QStringLiteral("document-preview")},
        {QStringLiteral("RICHEDIT_REPAINT"), QStringLiteral("view-refresh")},
        {QStringLiteral("RICHEDIT_PAINTED"), QStringLiteral("format-text-color")},
        {QStringLiteral("RICHEDIT_VARIABLE"), QStringLiteral("code-variable")},
        {QStringLiteral("RICHEDIT_FONT"), QStringLiteral("preferences-desktop-font")},
        {QStringLiteral("RICHEDIT_FONTPLUS"), QStringLiteral("format-font-size-more")},
        {QStringLiteral("RICHEDIT_FONTMINUS"), QStringLiteral("format-font-size-less")},
        {QStringLiteral("TEMPLATE"), QStringLiteral("document-new-from-template")},
        {QStringLiteral("FUNCTION"), QStringLiteral("code-function")},
        {QStringLiteral("EXTRALINK"), QStringLiteral("insert-link")},
        {QStringLiteral("SCRIPT_START"), QStringLiteral("media-playback-start")},
        {QStringLiteral("SCRIPT_FINISH"), QStringLiteral("media-playback-stop")},
        {QStringLiteral("SCRIPT_BEFORE"), QStringLiteral("go-previous")},
        {QStringLiteral("SCRIPT_AFTER"), QStringLiteral("go-next")},
        {QStringLiteral("SQL_DICT"), QStringLiteral("view-list-text")},
        {QStringLiteral("TRY_CONNECT"), QStringLiteral("network-connect")},
        {QStringLiteral("YES_NO"), QStringLiteral("dialog-ok-apply")},
        {QStringLiteral("ODBCADMIN"), QStringLiteral("network-server-database")},
        {QStringLiteral("BDEADMIN"), QStringLiteral("network-server-database")},
        {QStringLiteral("DBEXPLORER"), QStringLiteral("network-server-database")},
        {QStringLiteral("MSWORD"), QStringLiteral("x-office-document")},
        {QStringLiteral("MSEXCEL"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("MSEXPLORER"), QStringLiteral("internet-web-browser")},
        {QStringLiteral("PLAN_SAVE"), QStringLiteral("document-save")},
        {QStringLiteral("PLAN_WEEKEND"), QStringLiteral("view-calendar-week")},
        {QStringLiteral("PLAN_WEEKEND_LINE"), QStringLiteral("view-calendar-week")},
        {QStringLiteral("PLAN_WEEKEND_ALL"), QStringLiteral("view-calendar")},
        {QStringLiteral("PLAN_WORKDAY"), QStringLiteral("view-calendar-day")},
        {QStringLiteral("PLAN_WORKDAY_LINE"), QStringLiteral("view-calendar-workweek")},
        {QStringLiteral("PLAN_REPAIR"), QStringLiteral("run-build")},
        {QStringLiteral("PLAN_REPAIR_LINE"), QStringLiteral("run-build")},
        {QStringLiteral("PLAN_MOVE_UP"), QStringLiteral("arrow-up")},
        {QStringLiteral("PLAN_MOVE_DOWN"), QStringLiteral("arrow-down")},
        {QStringLiteral("PLAN_MOVE_LEFT"), QStringLiteral("arrow-left")},
        {QStringLiteral("PLAN_MOVE_RIGHT"), QStringLiteral("arrow-right")},
        {QStringLiteral("PLAN_MOVE_HALF"), QStringLiteral("object-flip-vertical")},
    };
    if (!HasPicture(name) && theme.contains(name.toUpper()))
        return QIcon::fromTheme(theme.value(name.toUpper()));
    const QPixmap picture = Picture(name);
    return picture.isNull() ? QIcon() : QIcon(picture);
}

QIcon KvCommandPicture(const QString& AProcedure)
{
    static const QHash<QString, QString> pictures = {
        {QStringLiteral("inner.add"), QStringLiteral("list-add")},
        {QStringLiteral("inner.edit"), QStringLiteral("document-edit")},
        {QStringLiteral("inner.delete"), QStringLiteral("edit-delete")},
        {QStringLiteral("inner.refresh"), QStringLiteral("view-refresh")},
        {QStringLiteral("component.runrefresh"), QStringLiteral("view-refresh")},
        {QStringLiteral("inner.reloadwindow"), QStringLiteral("view-refresh")},
        {QStringLiteral("inner.find"), QStringLiteral("edit-find")},
        {QStringLiteral("component.runfind"), QStringLiteral("edit-find")},
        {QStringLiteral("component.runsort"), QStringLiteral("view-sort")},
        {QStringLiteral("inner.filter"), QStringLiteral("view-filter")},
        {QStringLiteral("inner.setuserfilter"), QStringLiteral("view-filter")},
        {QStringLiteral("inner.setuserfilterbyfield"), QStringLiteral("view-filter")},
        {QStringLiteral("component.runnamedfilter"), QStringLiteral("view-filter")},
        {QStringLiteral("inner.unsetuserfilter"), QStringLiteral("edit-clear")},
        {QStringLiteral("component.runexport"), QStringLiteral("document-export")},
        {QStringLiteral("inner.exportopenoffice"), QStringLiteral("document-export")},
        {QStringLiteral("inner.print"), QStringLiteral("document-print")},
        {QStringLiteral("inner.report"), QStringLiteral("document-print-preview")},
        {QStringLiteral("inner.makebasereport"), QStringLiteral("document-print-preview")},
        {QStringLiteral("inner.mswordcut"), QStringLiteral("x-office-document")},
        {QStringLiteral("inner.savegrid"), QStringLiteral("document-save")},
        {QStringLiteral("component.runsavedata"), QStringLiteral("document-save")},
        {QStringLiteral("inner.gridwindow"), QStringLiteral("table")},
        {QStringLiteral("inner.masterdetailwindow"), QStringLiteral("view-split-top-bottom")},
        {QStringLiteral("inner.chartwindow"), QStringLiteral("office-chart-bar")},
        {QStringLiteral("inner.cubewindow"), QStringLiteral("gnumeric-pivottable")},
        {QStringLiteral("inner.transpose"), QStringLiteral("transform-rotate")},
        {QStringLiteral("component.runtranspose"), QStringLiteral("transform-rotate")},
        {QStringLiteral("inner.mark"), QStringLiteral("checkmark")},
        {QStringLiteral("inner.runstoredproc"), QStringLiteral("system-run")},
        {QStringLiteral("inner.callvariable"), QStringLiteral("code-variable")},
        {QStringLiteral("component.rungraphtype"), QStringLiteral("office-chart-line")},
        {QStringLiteral("component.runlegend"), QStringLiteral("view-list-details")},
        {QStringLiteral("component.runscale"), QStringLiteral("zoom-fit-best")},
        {QStringLiteral("component.runend"), QStringLiteral("go-bottom")},
        {QStringLiteral("inner.markall"), QStringLiteral("edit-select-all")},
        {QStringLiteral("inner.unmarkall"), QStringLiteral("edit-select-none")},
        {QStringLiteral("inner.recordhistory"), QStringLiteral("view-history")},
        {QStringLiteral("inner.recorddeletehistory"), QStringLiteral("user-trash-full")},
        {QStringLiteral("component.runfindagain"), QStringLiteral("go-down-search")},
        {QStringLiteral("component.runfilter"), QStringLiteral("view-filter")},
        {QStringLiteral("component.runexporthtml"), QStringLiteral("text-html")},
        {QStringLiteral("component.runexportexcel"), QStringLiteral("x-office-spreadsheet")},
        {QStringLiteral("component.runchart"), QStringLiteral("office-chart-bar")},
        {QStringLiteral("component.rundrilldown"), QStringLiteral("zoom-in")},
        {QStringLiteral("component.runfacts"), QStringLiteral("view-list-text")},
        {QStringLiteral("component.runpercent"), QStringLiteral("format-number-percent")},
        {QStringLiteral("component.runprefer"), QStringLiteral("configure")},
        {QStringLiteral("component.runmarktype"), QStringLiteral("tag")},
        {QStringLiteral("component.runchange3d"), QStringLiteral("draw-cuboid")},
        {QStringLiteral("component.runchangeaxisvisible"), QStringLiteral("labplot-axis-horizontal")},
        {QStringLiteral("component.runangel"), QStringLiteral("format-text-direction-vertical")},
        {QStringLiteral("component.runback"), QStringLiteral("go-previous")},
        {QStringLiteral("component.runwhite"), QStringLiteral("color-fill")},
        {QStringLiteral("component.runprint"), QStringLiteral("document-print")},
        {QStringLiteral("component.runshowdata"), QStringLiteral("table")},
        {QStringLiteral("component.runshowpointdata"), QStringLiteral("zoom-in")},
        {QStringLiteral("component.runopenfile"), QStringLiteral("document-open")},
        {QStringLiteral("component.runcopy"), QStringLiteral("edit-copy")},
        {QStringLiteral("component.runscalex"), QStringLiteral("zoom-fit-width")},
        {QStringLiteral("component.runscaley"), QStringLiteral("zoom-fit-height")},
        {QStringLiteral("component.runsavetobitmapfile"), QStringLiteral("document-save-as")},
        {QStringLiteral("component.runrtfexport"), QStringLiteral("document-export")},
        {QStringLiteral("component.editcomponent"), QStringLiteral("configure")},
    };
    const QString name = pictures.value(AProcedure.trimmed().toLower());
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

void KvBeep()
{
    QApplication::beep();
}

void KvFocusControl(QWidget* AControl)
{
    if (!AControl)
        return;
    for (QWidget* w = AControl; w && !w->isWindow(); w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (!stack)
            continue;
        // A tab widget's pages stand in its own stack: the tab is turned, so its bar follows.
        if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0)
            tabs->setCurrentWidget(w);
        else
            stack->setCurrentWidget(w);
    }
    AControl->setFocus(Qt::OtherFocusReason);
    for (QWidget* w = AControl->parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w); area && area->widget() && area->widget()->isAncestorOf(AControl))
            area->ensureWidgetVisible(AControl);
}

