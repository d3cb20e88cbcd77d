#include "cube/KvDBCubeChart.h"

#include "cube/KvChartCommands.h"
#include "foundation/KvUtils.h"
#include "framework/core/DialogService.h"
#include "framework/core/Published.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QVBoxLayout>

KV_PUBLISH(TKvDBCubeChart, RunTranspose);
KV_PUBLISH(TKvDBCubeChart, RunChange3D);
KV_PUBLISH(TKvDBCubeChart, RunGraphType);
KV_PUBLISH(TKvDBCubeChart, RunChangeAxisVisible);
KV_PUBLISH(TKvDBCubeChart, RunMarkType);
KV_PUBLISH(TKvDBCubeChart, RunLegend);
KV_PUBLISH(TKvDBCubeChart, RunAngel);
KV_PUBLISH(TKvDBCubeChart, RunWhite);
KV_PUBLISH(TKvDBCubeChart, RunSwitchCase);

TKvDBCubeChart::TKvDBCubeChart(QWidget* AOwner) : TKvContainer(AOwner), FCubeChart(new TCubeChart(this))
{
    setObjectName(QStringLiteral("Component"));
    FCubeChart->setObjectName(QStringLiteral("CubeChart"));
    CubeClientLayout(this)->addWidget(FCubeChart, 1);
    FCubeChart->setFrameShape(QFrame::NoFrame);
    FCubeChart->SetLegendVisible(false);
    FLastColor = FCubeChart->Color();
    FCubeChart->setFocusPolicy(Qt::StrongFocus);
    FCubeChart->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FCubeChart, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ShowPopupMenu(FCubeChart->mapToGlobal(p)); });
}

TKvDBCubeChart::~TKvDBCubeChart()
{
    delete FCubeChart;
}

void TKvDBCubeChart::Prepare()
{
    TKvContainer::Prepare();
    if (FCubeEngine)
        FCubeChart->SetCubeEngine(FCubeEngine);
    else
        Dialogs().ShowMessage(CubeSourceNotSetText());
}

void TKvDBCubeChart::FormButtons()
{
    auto bind = [this](void (TKvDBCubeChart::*m)(QObject*)) {
        QPointer<TKvDBCubeChart> self(this);
        return TNotifyEvent([self, m](QObject* s) {
            if (self)
                (self.data()->*m)(s);
        });
    };
    auto name = [this](const char* n) { Bill.Items(Bill.Count() - 1)->ButtonProcedureName = QString::fromLatin1(n); };
    AddButton(QStringLiteral(" Ctrl+T    | Транспонировать       | CUBE_TRANSPOSE  |           |"),
              bind(&TKvDBCubeChart::RunTranspose));
    name("RunTranspose");
    AddButton(QStringLiteral(" Ctrl+D    | Объем                 | CHART_3D        | CHECKED   |"),
              bind(&TKvDBCubeChart::RunChange3D));
    name("RunChange3D");
    AddButton(QStringLiteral(" Ctrl+A    | Оси                   | CHART_AXIS      | CHECKED   |"),
              bind(&TKvDBCubeChart::RunChangeAxisVisible));
    name("RunChangeAxisVisible");
    AddButton(QStringLiteral(" Ctrl+U    | Ррасположение подписи | CHART_ANGEL     |           |"),
              bind(&TKvDBCubeChart::RunAngel));
    name("RunAngel");
    AddButton(QStringLiteral(" Ctrl+P    | Белый фон             | CHART_WHITE     |           |"),
              bind(&TKvDBCubeChart::RunWhite));
    name("RunWhite");
    AddButtonLine();
    AddDropButton(QStringLiteral(" Ctrl+G    | Тип графика           | CHART_TYPE      |           |"),
                  QStringLiteral("Блок;Полоса;Область;Точка;Пирог"), bind(&TKvDBCubeChart::RunGraphType), 0);
    name("RunGraphType");
    AddDropButton(QStringLiteral(" Ctrl+M    | Метки                 | CHART_MARK      |           |"),
                  QStringLiteral("Без меток;-;Подпись;Значение;Процент;"), bind(&TKvDBCubeChart::RunMarkType), 0);
    name("RunMarkType");
    AddDropButton(QStringLiteral(" Ctrl+L    | Легенда               | CHART_LEGEND    |           |"),
                  QStringLiteral("Без легенды;-;Спраава;Слева;Внизу;Сверху;"), bind(&TKvDBCubeChart::RunLegend), 0);
    name("RunLegend");
    QStringList captions;
    if (TCubeEngine* engine = FCubeEngine.data()) {
        for (int i = 0; i < engine->Cases().Count(); ++i) {
            const QString field = engine->Cases().Items(i)->FieldName();
            const QString label = engine->CubeSource() ? engine->CubeSource()->GetLabelByFieldName(field) : QString();
            captions << (label.isEmpty() ? field : label);
        }
    }
    // A fact's caption holding ";", a quote or "&" stays one entry.
    const QString facts = captions.isEmpty() ? QString() : KvDropDownItems(captions) + QLatin1Char(';');
    AddDropButton(QStringLiteral(" Ctrl+S    | Выбор факта           | CUBE_FACTS      |           |"), facts,
                  bind(&TKvDBCubeChart::RunSwitchCase), 0);
    name("RunSwitchCase");
}

void TKvDBCubeChart::RunTranspose(QObject*) { FCubeChart->SetRowsAsSeries(!FCubeChart->RowsAsSeries()); }

void TKvDBCubeChart::RunChange3D(QObject* Sender)
{
    FCubeChart->SetView3D(!FCubeChart->View3D());
    ShowOn(Sender, FCubeChart->View3D());
}

void TKvDBCubeChart::RunChangeAxisVisible(QObject* Sender)
{
    FCubeChart->SetAxisVisible(!FCubeChart->AxisVisible());
    ShowOn(Sender, FCubeChart->AxisVisible());
}

void TKvDBCubeChart::RunAngel(QObject* Sender)
{
    FCubeChart->SetBottomLabelsAngle(FCubeChart->BottomLabelsAngle() == 90 ? 0 : 90);
    ShowOn(Sender, FCubeChart->BottomLabelsAngle() == 90);
}

void TKvDBCubeChart::RunWhite(QObject* Sender)
{
    FCubeChart->SetColor(FCubeChart->Color() == clWhite ? FLastColor : clWhite);
    ShowOn(Sender, FCubeChart->Color() == clWhite);
}

void TKvDBCubeChart::RunGraphType(QObject* Sender)
{
    const QString caption = ChosenCaption(Sender);
    static const QList<QPair<QString, TCubeChartType>> types{
        {QStringLiteral("Полоса"), ctLines}, {QStringLiteral("Область"), ctArea}, {QStringLiteral("Блок"), ctBars},
        {QStringLiteral("Точка"), ctPoints}, {QStringLiteral("Пирог"), ctPie}};
    for (const auto& t : types)
        if (t.first == caption)
            FCubeChart->SetChartType(t.second);
}

void TKvDBCubeChart::RunMarkType(QObject* Sender)
{
    const QString caption = ChosenCaption(Sender);
    if (caption.isEmpty())
        return;
    const bool none = caption == QStringLiteral("Без меток");
    const TKvMarksStyle style = caption == QStringLiteral("Процент")    ? msPercent
                                : caption == QStringLiteral("Значение") ? msValue
                                                                       : msLabel;
    for (int i = 0; i < FCubeChart->SeriesCount(); ++i) {
        FCubeChart->Series(i)->MarksVisible = !none;
        if (!none)
            FCubeChart->Series(i)->MarksStyle = style;
    }
    FCubeChart->Redraw();
}

void TKvDBCubeChart::RunLegend(QObject* Sender)
{
    const QString caption = ChosenCaption(Sender);
    if (caption == QStringLiteral("Без легенды")) {
        FCubeChart->SetLegendVisible(false);
        return;
    }
    static const QList<QPair<QString, Qt::Alignment>> places{{QStringLiteral("Внизу"), Qt::AlignBottom},
                                                              {QStringLiteral("Слева"), Qt::AlignLeft},
                                                              {QStringLiteral("Спраава"), Qt::AlignRight},
                                                              {QStringLiteral("Сверху"), Qt::AlignTop}};
    for (const auto& p : places)
        if (p.first == caption) {
            FCubeChart->SetLegendAlignment(p.second);
            FCubeChart->SetLegendVisible(true);
        }
}

void TKvDBCubeChart::RunSwitchCase(QObject* Sender)
{
    const QString caption = ChosenCaption(Sender);
    TCubeEngine* engine = FCubeEngine.data();
    if (caption.isEmpty() || !engine)
        return;
    for (int i = 0; i < engine->Cases().Count(); ++i) {
        const QString field = engine->Cases().Items(i)->FieldName();
        const QString label = engine->CubeSource() ? engine->CubeSource()->GetLabelByFieldName(field) : QString();
        if ((label.isEmpty() ? field : label) == caption) {
            FCubeChart->SetCaseIndex(i);
            return;
        }
    }
}
