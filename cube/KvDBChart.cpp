#include "cube/KvDBChart.h"

#include "cube/CubeCommon.h"
#include "cube/KvChartCommands.h"
#include "data/KvFilterBuilder.h"
#include "data/KvMetaSourceViews.h"
#include "foundation/controls/KvComboEdit.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "foundation/controls/KvUtilsUi.h"
#include "framework/core/DialogService.h"
#include "framework/core/Published.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/platform/Shell.h"
#include "framework/platform/SystemInfo.h"
#include "framework/text/FormatSettings.h"
#include "reports/KvRTFExport.h"

#include <algorithm>
#include <QAction>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QToolButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>

KV_PUBLISH(TKvDBChart, RunChange3D);
KV_PUBLISH(TKvDBChart, RunChangeAxisVisible);
KV_PUBLISH(TKvDBChart, RunAngel);
KV_PUBLISH(TKvDBChart, RunGraphType);
KV_PUBLISH(TKvDBChart, RunBack);
KV_PUBLISH(TKvDBChart, RunLegend);
KV_PUBLISH(TKvDBChart, RunWhite);
KV_PUBLISH(TKvDBChart, RunMarkType);
KV_PUBLISH(TKvDBChart, RunPrint);
KV_PUBLISH(TKvDBChart, RunShowData);
KV_PUBLISH(TKvDBChart, RunShowPointData);
KV_PUBLISH(TKvDBChart, RunOpenFile);
KV_PUBLISH(TKvDBChart, RunCopy);
KV_PUBLISH(TKvDBChart, RunScaleX);
KV_PUBLISH(TKvDBChart, RunScaleY);
KV_PUBLISH(TKvDBChart, RunRefresh);
KV_PUBLISH(TKvDBChart, RunSaveToBitmapFile);
KV_PUBLISH(TKvDBChart, RunRTFExport);
// Reachable by name as well: the set-up of the chart (the button editor's component editor, a
// button "Component.EditComponent") and the drawing commands.
static const bool kvPublished_TKvDBChart_Others [[maybe_unused]] = [] {
    TPublished<void(QObject*)>::Register(&TKvDBChart::staticMetaObject, QStringLiteral("EditComponent"),
                                         [](QObject* obj, QObject*) { static_cast<TKvDBChart*>(obj)->EditComponent(); });
    TPublished<void(QObject*)>::Register(&TKvDBChart::staticMetaObject, QStringLiteral("BuildGraph"),
                                         [](QObject* obj, QObject*) { static_cast<TKvDBChart*>(obj)->BuildGraph(); });
    TPublished<void(QObject*)>::Register(&TKvDBChart::staticMetaObject, QStringLiteral("ClearGraph"),
                                         [](QObject* obj, QObject*) { static_cast<TKvDBChart*>(obj)->ClearGraph(); });
    return true;
}();

namespace {

const QStringList& GraphNames()
{
    static const QStringList names{QStringLiteral("Полоса"),  QStringLiteral("Пирог"),
                                   QStringLiteral("Область"), QStringLiteral("Блок"),
                                   QStringLiteral("Горизонтальный блок"), QStringLiteral("Точка"),
                                   QStringLiteral("Линия"),   QStringLiteral("Отрезки")};
    return names;
}

const QStringList& MarkNames()
{
    static const QStringList names{QStringLiteral("Без меток"), QStringLiteral("Подпись"), QStringLiteral("Значение"),
                                   QStringLiteral("Процент")};
    return names;
}

TKvSeriesKind KindOf(TGraphType t)
{
    static const TKvSeriesKind kinds[] = {skLine, skPie, skArea, skBar, skHorizBar, skPoint, skFastLine, skGantt};
    return kinds[int(t)];
}

bool IsDateType(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime; }

// One argument of a command line as the platform's splitter reads it back.
QString KvQuoteArgument(QString arg)
{
    // The splitter ends an argument at any white space, a line break in a record's text included.
    const bool plain = std::none_of(arg.cbegin(), arg.cend(), [](QChar c) { return c.isSpace() || c == QLatin1Char('"'); });
    if (!arg.isEmpty() && plain)
        return arg;
    arg.replace(QStringLiteral("\""), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + arg + QLatin1Char('"');
}

double FieldNumber(TField* f)
{
    if (!f || f->IsNull())
        return 0;
    return IsDateType(f->DataType()) ? double(f->AsDateTime()) : f->AsFloat();
}

} // namespace

QString GraphTypeName(TGraphType AType) { return GraphNames().value(int(AType)); }
QString MarkTypeName(TMarkType AType) { return MarkNames().value(int(AType)); }

TKvDBChart::TKvDBChart(QWidget* AOwner) : TKvContainer(AOwner), FDBChart(new TKvChartView(this))
{
    setObjectName(QStringLiteral("Component"));
    SetShowButtonsLine(true);
    FDBChart->setObjectName(QStringLiteral("DBChart"));
    FDBChart->setFrameShape(QFrame::NoFrame);
    FDBChart->setFocusPolicy(Qt::StrongFocus);
    FDBChart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FDBChart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowPopupMenu(FDBChart->mapToGlobal(p)); });
    FDBChart->OnClickSeries = [this](TKvChartSeries* s, int i) { ChartClickSeries(s, i); };
    FDBChart->installEventFilter(this);

    auto* middle = new QWidget(this);
    auto* row = new QHBoxLayout(middle);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(FDBChart, 1);
    FScrollBarVert = new QScrollBar(Qt::Vertical, middle);
    FScrollBarVert->setObjectName(QStringLiteral("ScrollBarVert"));
    FScrollBarVert->setMaximum(kScrollMax);
    FScrollBarVert->hide();
    row->addWidget(FScrollBarVert);

    FScrollHorPanel = new QWidget(this);
    FScrollHorPanel->setObjectName(QStringLiteral("ScrollHorPanel"));
    FScrollHorPanel->setFixedHeight(17);
    auto* bottom = new QHBoxLayout(FScrollHorPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    FScrollBarHor = new QScrollBar(Qt::Horizontal, FScrollHorPanel);
    FScrollBarHor->setObjectName(QStringLiteral("ScrollBarHor"));
    FScrollBarHor->setMaximum(kScrollMax);
    bottom->addWidget(FScrollBarHor, 1);
    auto* filler = new QWidget(FScrollHorPanel);
    filler->setFixedSize(17, 17);
    bottom->addWidget(filler);
    FScrollHorPanel->hide();
    QBoxLayout* box = CubeClientLayout(this);
    box->addWidget(middle, 1);
    box->addWidget(FScrollHorPanel);
    connect(FScrollBarHor, &QScrollBar::valueChanged, this, [this](int v) { ScrollBarHorScroll(v); });
    connect(FScrollBarVert, &QScrollBar::valueChanged, this, [this](int v) { ScrollBarVertScroll(v); });
    FLastColor = FDBChart->Color();
    FFilterBuilder = new TKvFilterBuilder(this);
}

TKvDBChart::~TKvDBChart()
{
    FDBChart->ClearSeries();
}

bool TKvDBChart::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // One axis unit for 20 pixels of the chart as it stands: a scroll bar shown or hidden beside
    // it changes its size as much as the window does.
    if (AWatched == FDBChart && AEvent->type() == QEvent::Resize)
        ReScale(this);
    return TKvContainer::eventFilter(AWatched, AEvent);
}

bool TKvDBChart::Angel() const { return FDBChart->BottomLabelsAngle() == 90; }

void TKvDBChart::SetAngel(bool v) { FDBChart->SetBottomLabelsAngle(v ? 90 : 0); }

void TKvDBChart::SetGraphType(TGraphType AType)
{
    FGraphType = AType;
    BuildGraph();
    CheckTypeLists();
}

// The tool button's type and marks lists carry their check mark on the type and marks in force,
// whoever set them (the window file, the user's copy, a choice from a list), so that the button
// steps on from there. The pop-up menu's entries are checked only by a choice made in them.
void TKvDBChart::CheckTypeLists()
{
    for (int i = 0; i < Bill.Count(); ++i) {
        const TKvBillItem* item = Bill.Items(i);
        if (!item->DropDown)
            continue;
        const QString& proc = item->ButtonProcedureName;
        QString name;
        if (proc == QLatin1String("RunGraphType") || proc == QLatin1String("Component.RunGraphType"))
            name = GraphTypeName(FGraphType);
        else if (proc == QLatin1String("RunMarkType") || proc == QLatin1String("Component.RunMarkType"))
            name = MarkTypeName(FMarkType);
        else
            continue;
        if (QMenu* menu = item->ToolButton ? item->ToolButton->menu() : nullptr)
            for (QAction* entry : menu->actions())
                if (entry->isCheckable() && KvDropDownCaption(entry) == name)
                    entry->setChecked(true);
    }
}

void TKvDBChart::SetMarkType(TMarkType AType)
{
    FMarkType = AType;
    CheckTypeLists();
    for (int i = 0; i < FDBChart->SeriesCount(); ++i) {
        TKvChartSeries* s = FDBChart->Series(i);
        s->MarksVisible = AType != mtNone;
        s->MarksStyle = AType == mtValue ? msValue : AType == mtPercent ? msPercent : msLabel;
    }
    FDBChart->Redraw();
}

void TKvDBChart::ClearGraph()
{
    // The chart owns its series: emptying the list frees them, the picked one included.
    ClearSeries();
    FDBChart->Redraw();
}

void TKvDBChart::ClearSeries()
{
    FSelectedSeries = nullptr;
    FDBChart->ClearSeries();
}

TKvMetaField* TKvDBChart::LastFieldWith(const QString& ASwitch) const
{
    TKvMetaField* found = nullptr;
    if (!FMetaSource)
        return nullptr;
    const TKvMetaFields& fields = FMetaSource->MetaData()->MetaFields;
    for (int i = 0; i < fields.Count(); ++i)
        if (fields.GetMetaField(i)->SwitchOn(ASwitch))
            found = fields.GetMetaField(i);
    return found;
}

bool TKvDBChart::IsGuntt() const
{
    return LastFieldWith(QStringLiteral("GRAPH_START")) || LastFieldWith(QStringLiteral("GRAPH_END"));
}

TColor TKvDBChart::NextColor(int AIndex)
{
    if (AIndex > 10)
        AIndex -= 10;
    switch (AIndex) {
    case 1: return clBlue;
    case 2: return clGreen;
    case 3: return clRed;
    case 4: return clTeal;
    case 5: return clMaroon;
    case 6: return clPurple;
    case 7: return clNavy;
    case 8: return clOlive;
    case 9: return clBlack;
    case 10: return clFuchsia;
    default: return clBlue;
    }
}

void TKvDBChart::BuildGraph()
{
    FSelectedSeries = nullptr;
    if (FGraphType == gtGantt)
        GanttBuild();
    else
        CommonBuild();
    FDBChart->SetAutomaticAxes(true);
    FDBChart->Redraw();
    FMinX = FDBChart->BottomMin();
    FMaxX = FDBChart->BottomMax();
    FMinY = FDBChart->LeftMin();
    FMaxY = FDBChart->LeftMax();
    FActive = true;
    // An axis spread evenly stays spread over the new drawing (its scroll bar is still shown):
    // after another type, a refresh, or the window file read after the user's view.
    if (FScalingX)
        SetScaleX(true);
    if (FScalingY)
        SetScaleY(true);
}

void TKvDBChart::CommonBuild()
{
    TDataSet* ds = FMetaSource ? FMetaSource->DataSet() : nullptr;
    if (!ds)
        return;
    FDBChart->ClearSeries();
    QString xField, xCaption, labelField, titleField;
    const TKvMetaFields& fields = FMetaSource->MetaData()->MetaFields;
    for (int i = 0; i < fields.Count(); ++i) {
        const TKvMetaField* f = fields.GetMetaField(i);
        if (f->SwitchOn(QStringLiteral("GRAPH_X"))) {
            xField = f->FieldNameSolid();
            xCaption = f->FieldCaption;
        }
        if (f->SwitchOn(QStringLiteral("GRAPH_CAPTION")))
            labelField = f->FieldNameSolid();
        if (f->SwitchOn(QStringLiteral("GRAPH_TITLE")))
            titleField = f->FieldNameSolid();
    }
    if (xCaption.isEmpty())
        xCaption = xField;
    TField* x = xField.isEmpty() ? nullptr : ds->FindField(xField);
    TField* label = labelField.isEmpty() ? nullptr : ds->FindField(labelField);
    const bool xDates = x && IsDateType(x->DataType());
    for (int i = 0; i < fields.Count(); ++i) {
        const TKvMetaField* f = fields.GetMetaField(i);
        if (!f->SwitchOn(QStringLiteral("GRAPH_Y")))
            continue;
        TGraphType type = FGraphType;
        bool ok = false;
        const int own = f->SwitchValue(QStringLiteral("GRAPH_TYPE")).toInt(&ok);
        if (ok && own >= 0 && own <= 5)
            type = TGraphType(own);
        TKvChartSeries* s = FDBChart->AddSeries(KindOf(type), f->FieldCaption);
        s->XSource = x ? xField : QString();
        s->YSource = f->FieldName;
        s->LabelSource = label ? labelField : f->FieldName;
        s->XDateTime = xDates;
        s->Tag = -1;
        s->MarksBackColor = clWhite;
        const int colour = f->SwitchValue(QStringLiteral("GRAPH_COLOR")).toInt(&ok);
        s->Color = ok ? TColor(colour) : NextColor(FDBChart->SeriesCount());
        if (type == gtFastLine)
            s->LineWidth = 3;
        else if (type == gtLine)
            s->LineWidth = 2;
        // A series whose field asks for another type than the chart's: small points with a white
        // rim, bars outlined in their own colour.
        if (type == gtPoint && FGraphType != gtPoint) {
            s->PointerSize = 2;
            s->PointerCircle = true;
            s->PointerOutline = clWhite;
        } else if (type == gtBar && FGraphType != gtBar) {
            s->BarOutline = s->Color;
        }
        // The values as written in the meta field; a dotted reference name reads its data-set field.
        TField* y = ds->FindField(f->FieldName);
        if (!y)
            y = ds->FindField(f->FieldNameSolid());
        TField* labels = label ? label : y;
        if (!y)
            continue;
        if (ds->Active()) {
            const TBookmark mark = ds->Bookmark();
            ds->DisableControls();
            for (ds->First(); !ds->Eof(); ds->Next()) {
                const QString text = labels && !labels->IsNull() ? labels->AsString() : QString();
                if (x)
                    s->AddXY(FieldNumber(x), FieldNumber(y), text);
                else
                    s->Add(FieldNumber(y), text);
            }
            ds->GotoBookmark(mark);
            ds->EnableControls();
        }
    }
    FDBChart->SetBottomTitle(xCaption);
    if (!titleField.isEmpty() && ds->Active())
        if (TField* t = ds->FindField(titleField))
            FDBChart->SetTitle(t->AsString());
    SetMarkType(FMarkType);
}

void TKvDBChart::GanttBuild()
{
    FDBChart->ClearSeries();
    TDataSet* ds = FMetaSource ? FMetaSource->DataSet() : nullptr;
    auto name = [this](const char* sw) {
        TKvMetaField* f = LastFieldWith(QString::fromLatin1(sw));
        return f ? f->FieldNameSolid() : QString();
    };
    const QString start = name("GRAPH_START"), end = name("GRAPH_END"), caption = name("GRAPH_CAPTION"),
                  colour = name("GRAPH_COLOR"), yName = name("GRAPH_Y");
    TKvChartSeries* s = FDBChart->AddSeries(skGantt);
    s->XSource = start;
    s->EndSource = end;
    s->YSource = yName;
    s->LabelSource = caption;
    s->ColorSource = colour;
    s->Tag = -1;
    s->MarksBackColor = clWhite;
    if (ds && ds->Active()) {
        TField* fs = start.isEmpty() ? nullptr : ds->FindField(start);
        TField* fe = end.isEmpty() ? nullptr : ds->FindField(end);
        TField* fy = yName.isEmpty() ? nullptr : ds->FindField(yName);
        TField* fl = caption.isEmpty() ? nullptr : ds->FindField(caption);
        TField* fc = colour.isEmpty() ? nullptr : ds->FindField(colour);
        s->XDateTime = (fs && IsDateType(fs->DataType())) || (fe && IsDateType(fe->DataType()));
        const TBookmark mark = ds->Bookmark();
        ds->DisableControls();
        for (ds->First(); !ds->Eof(); ds->Next()) {
            s->AddXY(FieldNumber(fs), FieldNumber(fy), fl ? fl->AsString() : QString(),
                     fc && !fc->IsNull() ? TColor(fc->AsInteger()) : clDefault);
            s->XEnd << FieldNumber(fe);
        }
        ds->GotoBookmark(mark);
        ds->EnableControls();
    }
    SetMarkType(FMarkType);
}

void TKvDBChart::Prepare()
{
    TKvContainer::Prepare();
    BuildGraph();
    if (IsGuntt())
        SetGraphType(gtGantt);
    CheckTypeLists();
    // A double click on the chart runs the default command: the first click has picked the point.
    QPointer<TKvDBChart> self(this);
    FDBChart->OnDblClick = [self] {
        if (self)
            self->ExecuteDefaultAction(self);
    };
}

void TKvDBChart::FormButtons()
{
    auto bind = [this](void (TKvDBChart::*m)(QObject*)) {
        QPointer<TKvDBChart> self(this);
        return TNotifyEvent([self, m](QObject* s) {
            if (self)
                (self.data()->*m)(s);
        });
    };
    auto add = [&](const char* text, void (TKvDBChart::*m)(QObject*), const char* name, const QString& items = QString()) {
        if (items.isNull())
            AddButton(QString::fromUtf8(text), bind(m));
        else
            AddDropButton(QString::fromUtf8(text), items, bind(m), -1);
        Bill.Items(Bill.Count() - 1)->ButtonProcedureName = QString::fromLatin1(name);
    };
    add(" Ctrl+D    | Объем                 | CHART_3D        | CHECKED   |", &TKvDBChart::RunChange3D, "RunChange3D");
    add(" Ctrl+A    | Оси                   | CHART_AXIS      | CHECKED   |", &TKvDBChart::RunChangeAxisVisible,
        "RunChangeAxisVisible");
    add(" Ctrl+U    | Подписи вертикально   | CHART_ANGEL     |           |", &TKvDBChart::RunAngel, "RunAngel");
    AddButtonLine();
    add(" Ctrl+T    | Тип графика           | CHART_TYPE      |           |", &TKvDBChart::RunGraphType, "RunGraphType",
        QStringLiteral("Полоса;Область;Пирог;Блок;Горизонтальный блок;Точка;Линия;Отрезки"));
    add(" Ctrl+PgDn | Переместить назад     | CHART_BACK      |           |", &TKvDBChart::RunBack, "RunBack");
    add(" Ctrl+L    | Легенда               | CHART_LEGEND    |           |", &TKvDBChart::RunLegend, "RunLegend");
    AddButtonLine();
    add(" Ctrl+P    | Белый фон             | CHART_WHITE     |           |", &TKvDBChart::RunWhite, "RunWhite");
    add(" Ctrl+M    | Метки                 | CHART_MARK      |           |", &TKvDBChart::RunMarkType, "RunMarkType",
        QStringLiteral("Без меток;-;Подпись;Значение;Процент;"));
    AddButtonLine();
    add(" Ctrl+F5   | Печать                | PRINT           |           |", &TKvDBChart::RunPrint, "RunPrint");
    AddButtonLine();
    add(" Ctrl+D    | Все данные            | CUBE_DRILLDOWN  |           |", &TKvDBChart::RunShowData, "RunShowData");
    add(" Ctrl+P    | Данные по фрагменту   | CHART_POINTDATA | DEFAULT   |", &TKvDBChart::RunShowPointData,
        "RunShowPointData");
    AddButtonLine();
    add(" Ctrl+O    | Внешняя программа     | EDIT_OPEN       |           |", &TKvDBChart::RunOpenFile, "RunOpenFile");
    AddButtonLine();
    add(" Ctrl+C    | Копировать            | COPY            |           |", &TKvDBChart::RunCopy, "RunCopy");
    AddButtonLine();
    add(" Shift+X   | Равномерно по X       | GRAPH_SCALEX    |           |", &TKvDBChart::RunScaleX, "RunScaleX");
    add(" Shift+Y   | Равномерно по Y       | GRAPH_SCALEY    |           |", &TKvDBChart::RunScaleY, "RunScaleY");
    AddButtonLine();
    add(" F11       | Обновить              | GRID_REFRESH    |           |", &TKvDBChart::RunRefresh, "RunRefresh");
}

// ---- Picking and filtering ----

void TKvDBChart::ChartClickSeries(TKvChartSeries* ASeries, int AValueIndex)
{
    if (!ASeries || AValueIndex < 0 || AValueIndex >= ASeries->Count())
        return;
    if (FSelectedSeries && FDBChart->IndexOf(FSelectedSeries) >= 0 && FSelectedSeries->Tag >= 0) {
        const int old = FSelectedSeries->Tag;
        while (FSelectedSeries->PointColors.size() <= old)
            FSelectedSeries->PointColors << clDefault;
        FSelectedSeries->PointColors[old] = FLastSelectedSeriesColor;
        FSelectedSeries->Tag = -1;
    }
    while (ASeries->PointColors.size() <= AValueIndex)
        ASeries->PointColors << clDefault;
    FLastSelectedSeriesColor = ASeries->PointColors[AValueIndex];
    ASeries->PointColors[AValueIndex] = TColor(8421504);
    ASeries->Tag = AValueIndex;
    FSelectedSeries = ASeries;
    FDBChart->Redraw();
}

void TKvDBChart::FilterForPoint()
{
    TDataSet* ds = FMetaSource ? FMetaSource->DataSet() : nullptr;
    if (!FSelectedSeries || !ds || FSelectedSeries->Tag < 0)
        return;
    TKvChartSeries* s = FSelectedSeries;
    const int p = s->Tag;
    FFilterBuilder->ClearFilters();
    FFilterBuilder->SetDataSet(ds);
    FLastDataSetFilter = ds->Filter();
    if (s->Kind == skGantt) {
        FFilterBuilder->AddFilter(s->XSource, QStringLiteral(">="), DateTimeToStr(s->X.value(p)), ftDateTime);
        FFilterBuilder->AddFilter(s->EndSource, QStringLiteral("<="), DateTimeToStr(s->XEnd.value(p)), ftDateTime);
        FFilterBuilder->AddFilter(s->LabelSource, QStringLiteral("="), s->Labels.value(p), ftString);
    } else {
        if (!s->XSource.isEmpty()) {
            const QString op = FGraphType == gtPoint ? QStringLiteral("=") : QStringLiteral(">=");
            if (s->XDateTime)
                FFilterBuilder->AddFilter(s->XSource, op, DateToStr(s->X.value(p)), ftDateTime);
            else
                FFilterBuilder->AddFilter(s->XSource, op, FloatToStr(s->X.value(p)), ftFloat);
        }
        const QString op = FGraphType == gtBar || FGraphType == gtPoint ? QStringLiteral("=") : QStringLiteral("<=");
        FFilterBuilder->AddFilter(s->YSource, op, FloatToStr(s->Y.value(p)), ftFloat);
        FFilterBuilder->AddFilter(s->LabelSource, QStringLiteral("="), s->Labels.value(p), ftString);
    }
    FFilterBuilder->ApplyFilter();
}

void TKvDBChart::UnFilterForPoint()
{
    FFilterBuilder->ResetFilter();
    FFilterBuilder->ClearFilters();
    FFilterBuilder->SetDataSet(nullptr);
}

QString TKvDBChart::RangeValue(const QString& AFieldName, double AValue) const
{
    TDataSet* ds = FMetaSource ? FMetaSource->DataSet() : nullptr;
    TField* f = ds ? ds->FindField(AFieldName) : nullptr;
    const TFieldType t = f ? f->DataType() : ftFloat;
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBytes:
    case ftAutoInc:
    case ftLargeint:
        return QString::number(qRound64(AValue));
    case ftDate:
    case ftTime:
    case ftDateTime:
        return QLatin1Char('\'') + DateToStr(AValue) + QLatin1Char('\'');
    default:
        return FloatToStr(AValue);
    }
}

void TKvDBChart::FilterForRange()
{
    TDataSet* ds = FMetaSource ? FMetaSource->DataSet() : nullptr;
    if (!ds || FDBChart->SeriesCount() == 0)
        return;
    const TKvChartSeries* first = FDBChart->Series(0);
    const bool gantt = first->Kind == skGantt;
    QString xField = first->XSource;
    if (xField.isEmpty())
        xField = first->YSource;
    double low = 0, high = 0;
    FDBChart->XValuesInView(low, high);
    const QString a = RangeValue(xField, low);
    const QString b = RangeValue(xField, high);
    QString text;
    if (gantt) {
        const QString& S = xField;
        const QString& E = first->EndSource;
        text = QStringLiteral("((") + S + QStringLiteral(" >= ") + a + QStringLiteral(" AND ") + S +
               QStringLiteral(" <= ") + b + QStringLiteral(") OR (") + E + QStringLiteral(" >= ") + a +
               QStringLiteral(" AND ") + E + QStringLiteral(" <= ") + b + QStringLiteral(") OR (") + S +
               QStringLiteral(" <= ") + a + QStringLiteral(" AND ") + E + QStringLiteral(" >= ") + b +
               QStringLiteral("))");
    } else {
        text = xField + QStringLiteral(" >= ") + a + QStringLiteral(" AND ") + xField + QStringLiteral(" <= ") + b;
        FDBChart->YValuesInView(low, high);
        for (int i = 0; i < FDBChart->SeriesCount(); ++i) {
            const QString& y = FDBChart->Series(i)->YSource;
            text += QStringLiteral(" AND ") + y + QStringLiteral(" >= ") + RangeValue(y, low) +
                    QStringLiteral(" AND ") + y + QStringLiteral(" <= ") + RangeValue(y, high);
        }
    }
    ds->SetFilter(text);
}

void TKvDBChart::UnFilterForRange()
{
    if (TDataSet* ds = FMetaSource ? FMetaSource->DataSet() : nullptr)
        ds->SetFilter(QString());
}

// ---- Even spreading ----

// An axis spread evenly moves by its scroll bar only: the chart pans along the other one, or not
// at all when both are spread.
void TKvDBChart::TunePanning()
{
    if (FScalingX)
        FDBChart->SetAllowPanning(FScalingY ? pnNone : pnVertical);
    else
        FDBChart->SetAllowPanning(FScalingY ? pnHorizontal : pnBoth);
}

void TKvDBChart::SetScaleX(bool AValue)
{
    FScalingX = AValue;
    TunePanning();
    FScrollHorPanel->setVisible(AValue);
    if (AValue) {
        const double m = FMinX;
        const double span = qMax(1, FDBChart->width()) / 20.0;
        FDBChart->SetBottomRange(m, m + span);
        const double denom = (FMaxX - FMinX) - span;
        const QSignalBlocker block(FScrollBarHor);
        FScrollBarHor->setValue(denom > 0 ? int(std::lround((m - FMinX) / denom * kScrollMax)) : 0);
        FLastHorPosition = FScrollBarHor->value();
    } else {
        FDBChart->SetAutomaticAxes(true);
        FDBChart->Redraw();
        if (FScalingY)
            SetScaleY(true);
    }
}

void TKvDBChart::SetScaleY(bool AValue)
{
    FScalingY = AValue;
    TunePanning();
    FScrollBarVert->setVisible(AValue);
    if (AValue) {
        const double m = FMinY;
        const double span = qMax(1, FDBChart->height()) / 20.0;
        FDBChart->SetLeftRange(m, m + span);
        const double denom = (FMaxY - FMinY) - span;
        const QSignalBlocker block(FScrollBarVert);
        FScrollBarVert->setValue(kScrollMax - (denom > 0 ? int(std::lround((m - FMinY) / denom * kScrollMax)) : 0));
        FLastVertPosition = FScrollBarVert->value();
    } else {
        FDBChart->SetAutomaticAxes(true);
        FDBChart->Redraw();
        if (FScalingX)
            SetScaleX(true);
    }
}

void TKvDBChart::ScrollBarHorScroll(int ANewPosition)
{
    const double span = FDBChart->BottomMax() - FDBChart->BottomMin();
    const double step = ((FMaxX - FMinX) - span) / kScrollMax * (ANewPosition - FLastHorPosition);
    FLastHorPosition = ANewPosition;
    FDBChart->SetBottomRange(FDBChart->BottomMin() + step, FDBChart->BottomMax() + step);
}

void TKvDBChart::ScrollBarVertScroll(int ANewPosition)
{
    const double span = FDBChart->LeftMax() - FDBChart->LeftMin();
    const double step = ((FMaxY - FMinY) - span) / kScrollMax * (FLastVertPosition - ANewPosition);
    FLastVertPosition = ANewPosition;
    FDBChart->SetLeftRange(FDBChart->LeftMin() + step, FDBChart->LeftMax() + step);
}

void TKvDBChart::ReScale(QObject*)
{
    FDBChart->update();
    if (FScalingX)
        SetScaleX(true);
    if (FScalingY)
        SetScaleY(true);
}

// ---- Settings ----

void TKvDBChart::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    LoadFromIni(&ini, ASection);
}

namespace {
void MakeWritable(const QString& AFileName)
{
    if (QFile::exists(AFileName))
        QFile::setPermissions(AFileName, QFile::permissions(AFileName) | QFileDevice::WriteOwner);
}
} // namespace

void TKvDBChart::SaveToFile(const QString& AFileName, const QString& ASection)
{
    if (QFileInfo(AFileName).fileName().isEmpty())
        return;
    MakeWritable(AFileName);
    TKvIniFile ini(AFileName);
    SaveToIni(&ini, ASection);
    ini.UpdateFile(); // a file that cannot be written is an error for the caller to tell
}

void TKvDBChart::LoadUserTuneFromFile(const QString& AFileName, const QString& ASection)
{
    TKvIniFile ini(AFileName);
    LoadUserTuneFromIni(&ini, ASection);
}

void TKvDBChart::SaveUserTuneToFile(const QString& AFileName, const QString& ASection)
{
    if (QFileInfo(AFileName).fileName().isEmpty())
        return;
    MakeWritable(AFileName);
    TKvIniFile ini(AFileName);
    SaveUserTuneToIni(&ini, ASection);
    ini.UpdateFile();
}

void TKvDBChart::SaveToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    AIniFile->WriteString(ASection, QStringLiteral("API_PROGRAM"), FAPIProgram);
    AIniFile->WriteString(ASection, QStringLiteral("GRAPHTYPE"), GraphTypeName(FGraphType));
    AIniFile->WriteString(ASection, QStringLiteral("MARKTYPE"), MarkTypeName(FMarkType));
}

void TKvDBChart::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    FAPIProgram = AIniFile->ReadString(ASection, QStringLiteral("API_PROGRAM"), QString());
    SetGraphType(gtLine);
    const int type = GraphNames().indexOf(AIniFile->ReadString(ASection, QStringLiteral("GRAPHTYPE"), QString()));
    if (type >= 0)
        SetGraphType(TGraphType(type));
    SetMarkType(mtNone);
    const int mark = MarkNames().indexOf(AIniFile->ReadString(ASection, QStringLiteral("MARKTYPE"), QString()));
    if (mark >= 0)
        SetMarkType(TMarkType(mark));
}

void TKvDBChart::LoadUserTuneFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    FDBChart->SetView3D(AIniFile->ReadBool(ASection, QStringLiteral("3D"), true));
    FDBChart->SetAxisVisible(AIniFile->ReadBool(ASection, QStringLiteral("AXIS"), true));
    SetAngel(AIniFile->ReadBool(ASection, QStringLiteral("ANGEL"), true));
    FDBChart->SetLegendVisible(AIniFile->ReadBool(ASection, QStringLiteral("LEGEND"), false));
    if (AIniFile->ReadBool(ASection, QStringLiteral("WHITE"), false))
        FDBChart->SetColor(clWhite);
    FGraphType = TGraphType(qBound(0, AIniFile->ReadInteger(ASection, QStringLiteral("TYPE"), 1), 7));
    FMarkType = TMarkType(qBound(0, AIniFile->ReadInteger(ASection, QStringLiteral("MARK"), 1), 3));
    CheckTypeLists();
    SetScaleX(AIniFile->ReadBool(ASection, QStringLiteral("SCALEX"), false));
    SetScaleY(AIniFile->ReadBool(ASection, QStringLiteral("SCALEY"), false));
}

void TKvDBChart::SaveUserTuneToIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    AIniFile->WriteBool(ASection, QStringLiteral("3D"), FDBChart->View3D());
    AIniFile->WriteBool(ASection, QStringLiteral("AXIS"), FDBChart->AxisVisible());
    AIniFile->WriteBool(ASection, QStringLiteral("ANGEL"), Angel());
    AIniFile->WriteBool(ASection, QStringLiteral("LEGEND"), FDBChart->LegendVisible());
    AIniFile->WriteBool(ASection, QStringLiteral("WHITE"), FDBChart->Color() == clWhite);
    AIniFile->WriteInteger(ASection, QStringLiteral("TYPE"), int(FGraphType));
    AIniFile->WriteInteger(ASection, QStringLiteral("MARK"), int(FMarkType));
    AIniFile->WriteBool(ASection, QStringLiteral("SCALEX"), FScalingX);
    AIniFile->WriteBool(ASection, QStringLiteral("SCALEY"), FScalingY);
}

bool TKvDBChart::EditComponent()
{
    QDialog form(this);
    form.setObjectName(QStringLiteral("frmChartEdit"));
    form.setWindowTitle(QStringLiteral("Настройка графика"));
    auto* layout = new QVBoxLayout(&form);
    auto* pages = new QTabWidget(&form);
    auto* page = new QWidget(pages);
    auto* pageLayout = new QVBoxLayout(page);
    // The chooser's caption stands over it in the page's layout, whole whatever the font.
    auto* caption = new QLabel(QStringLiteral("Внешняя программа"), page);
    auto* program = new TKvComboEdit(page);
    program->setObjectName(QStringLiteral("cedAPIProgram"));
    program->SetEditType(TKvComboEdit::etFile);
    program->SetText(FAPIProgram);
    program->setMinimumWidth(360);
    caption->setBuddy(program);
    pageLayout->addWidget(caption);
    pageLayout->addWidget(program);
    pageLayout->addStretch(1);
    pages->addTab(page, QStringLiteral("Печать"));
    layout->addWidget(pages);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &form);
    connect(buttons, &QDialogButtonBox::accepted, &form, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &form, &QDialog::reject);
    layout->addWidget(buttons);
    if (Dialogs().ExecModal(&form) != mrOk)
        return false;
    FAPIProgram = program->Text();
    SetModified(true);
    return true;
}

// ---- Pictures and documents ----

QImage TKvDBChart::ChartImage() { return FDBChart->Picture().toImage(); }

void TKvDBChart::SavePixToFile(const QString& AFileName)
{
    if (QFile::exists(AFileName)) {
        if (!YesNo(QStringLiteral("Такой файл уже существует. Заменить его?")))
            return;
        // Replaced only by a whole new picture: a failed save keeps it.
    }
    KvSavePixToFile(AFileName, ChartImage(), 70);
}

void TKvDBChart::RunSaveToBitmapFile(QObject*)
{
    // The question over a file that is there is the chart's own (SavePixToFile): the dialog asks none.
    const QString file = Dialogs().SaveFileNameAskedByCaller(
        QStringLiteral("Сжатые файлы изображений ( jpg )|*.jpg|Стандартные файлы изобажений ( bmp )|*.bmp"),
        KvDocumentsFolder(), QStringLiteral("jpg"), QStringLiteral("График"));
    if (!file.isEmpty())
        SavePixToFile(file);
}

void TKvDBChart::RunRTFExport(QObject*)
{
    TKvRTFExport rtf(this);
    rtf.Page().SetPageOrientation(poAlbum);
    rtf.SetAlignCurrent(raCenter);
    rtf.InsertBitmap(ChartImage());
    rtf.SetOutPutFile(QStringLiteral("График"));
    rtf.SaveRTFToFile(true, true);
}

void TKvDBChart::RunPrint(QObject*)
{
    QPrinter printer;
    QPrintDialog dlg(&printer, this);
    if (Dialogs().ExecModal(&dlg) != mrOk)
        return;
    printer.setPageOrientation(QPageLayout::Landscape);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&printer);
    const QImage image = ChartImage();
    painter.drawImage(painter.viewport(), image); // stretched to the page, not proportional
}

void TKvDBChart::RunCopy(QObject*)
{
    if (QClipboard* clip = QGuiApplication::clipboard())
        clip->setImage(ChartImage());
}

// ---- Commands ----

void TKvDBChart::RunChange3D(QObject* Sender)
{
    FDBChart->SetView3D(!FDBChart->View3D());
    ShowOn(Sender, FDBChart->View3D());
    SetModified(true);
}

void TKvDBChart::RunChangeAxisVisible(QObject* Sender)
{
    FDBChart->SetAxisVisible(!FDBChart->AxisVisible());
    ShowOn(Sender, FDBChart->AxisVisible());
    SetModified(true);
}

void TKvDBChart::RunAngel(QObject* Sender)
{
    SetAngel(!Angel());
    ShowOn(Sender, Angel());
    SetModified(true);
}

void TKvDBChart::RunGraphType(QObject* Sender)
{
    const QString caption = ChosenCaption(Sender);
    if (caption.isEmpty())
        return;
    const int type = GraphNames().indexOf(caption);
    if (type >= 0)
        SetGraphType(TGraphType(type));
    SetModified(true);
}

void TKvDBChart::RunMarkType(QObject* Sender)
{
    const QString caption = ChosenCaption(Sender);
    if (caption.isEmpty())
        return;
    const int mark = MarkNames().indexOf(caption);
    if (mark >= 0)
        SetMarkType(TMarkType(mark));
    SetModified(true);
}

void TKvDBChart::RunBack(QObject*)
{
    if (FDBChart->SeriesCount() > 1) {
        FDBChart->MoveSeries(0, FDBChart->SeriesCount() - 1);
        FDBChart->Redraw();
    }
    SetModified(true);
}

void TKvDBChart::RunLegend(QObject* Sender)
{
    FDBChart->SetLegendVisible(!FDBChart->LegendVisible());
    ShowOn(Sender, FDBChart->LegendVisible());
    ReScale(this);
    SetModified(true);
}

void TKvDBChart::RunWhite(QObject* Sender)
{
    FDBChart->SetColor(FDBChart->Color() == clWhite ? FLastColor : clWhite);
    ShowOn(Sender, FDBChart->Color() == clWhite);
    SetModified(true);
}

void TKvDBChart::RunScaleX(QObject* Sender)
{
    if (FDBChart->SeriesCount() == 0)
        return;
    SetScaleX(!FScalingX);
    ShowOn(Sender, FScalingX);
    SetModified(true);
}

void TKvDBChart::RunScaleY(QObject* Sender)
{
    if (FDBChart->SeriesCount() == 0)
        return;
    SetScaleY(!FScalingY);
    ShowOn(Sender, FScalingY);
    SetModified(true);
}

void TKvDBChart::RunShowData(QObject*)
{
    if (FMetaSource && FMetaSource->DataSet())
        TKvMetaSourceViews(*FMetaSource).ShowDataSet(FMetaSource->DataSet());
}

void TKvDBChart::RunShowPointData(QObject*)
{
    if (!FSelectedSeries || FSelectedSeries->Tag < 0 || !FMetaSource)
        return;
    FilterForPoint();
    struct TUnfilter {
        TKvDBChart* C;
        ~TUnfilter() { C->UnFilterForPoint(); }
    } unfilter{this};
    TKvMetaSourceViews(*FMetaSource).ShowDataSet(FMetaSource->DataSet());
}

void TKvDBChart::RunOpenFile(QObject*)
{
    TDataSet* ds = FMetaSource ? FMetaSource->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return;
    if (!FSelectedSeries || FSelectedSeries->Tag < 0) {
        Dialogs().ShowMessage(QStringLiteral("Не выбран фрагмент графика."));
        return;
    }
    TKvMetaField* fileField = nullptr;
    const TKvMetaFields& fields = FMetaSource->MetaData()->MetaFields;
    for (int i = 0; i < fields.Count() && !fileField; ++i)
        if (fields.GetMetaField(i)->SwitchOn(QStringLiteral("FILENAME")))
            fileField = fields.GetMetaField(i);
    if (!fileField)
        return;
    QString value;
    FilterForPoint();
    {
        struct TUnfilter {
            TKvDBChart* C;
            ~TUnfilter() { C->UnFilterForPoint(); }
        } unfilter{this};
        TField* f = ds->FindField(fileField->FieldName);
        if (!f)
            f = ds->FindField(fileField->FieldNameSolid());
        if (f && !ds->Eof())
            value = f->AsString();
    }
    if (value.trimmed().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Не указан путь к файлу."));
        return;
    }
    if (FAPIProgram.trimmed().isEmpty()) {
        Dialogs().ShowMessage(QStringLiteral("Не указана внешняя программа обработки."));
        return;
    }
    // The program and the file stay separate arguments: a record's text cannot add options or
    // commands to the call. A path written with the configuration's macros ("%REMOTE_PATH%...")
    // or in its Windows form reaches the program as this workstation names it, the program's own
    // path too. The settings' file chooser gives the program's path whole, spaces and all: a
    // text that names a file as it stands is that program; any other is a program and its options.
    QStringList program;
    QStringList quoted;
    try {
        const auto isPath = [](const QString& AText) {
            return AText.contains(QLatin1Char('%')) || AText.contains(QLatin1Char('\\')) || AText.contains(QLatin1Char('/'));
        };
        const QString whole = FAPIProgram.trimmed();
        if (isPath(whole) && QFileInfo(KvResolvePath(whole)).isFile()) {
            program << KvResolvePath(whole);
        } else {
            program = KvSplitCommand(FAPIProgram);
            if (!program.isEmpty() && isPath(program.first()))
                program.first() = KvResolvePath(program.first());
        }
        for (const QString& part : program)
            quoted << KvQuoteArgument(part);
        Shell().StartProcess(quoted.join(QLatin1Char(' ')) + QLatin1Char(' ') + KvQuoteArgument(KvResolvePath(value)));
    } catch (const std::exception& e) {
        Dialogs().ShowError(QStringLiteral("Не удалось запустить программу."), QString::fromUtf8(e.what()), {});
    }
}

void TKvDBChart::Refresh()
{
    TDataSet* ds = FMetaSource ? FMetaSource->DataSet() : nullptr;
    if (!ds)
        return;
    if (ds->Active()) {
        ds->Close();
        ds->Open();
        // The fields made anew by the opening show the source's captions, widths and formats again.
        FMetaSource->BuildCaptions();
    }
}

void TKvDBChart::RunRefresh(QObject*)
{
    if (!FMetaSource)
        return;
    Refresh();
    BuildGraph();
}

void TKvDBChart::ExecuteDefaultAction(QObject*)
{
    TriggerDefaultAction();
}
