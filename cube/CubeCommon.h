#pragma once
// The vocabulary the cube engine, its presentations and the cube component share: enumerations,
// the collections naming the dimensions of each side and the facts, the two kinds of filter, the
// cube's texts, and the progress helper of long builds.
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "foundation/TsTypes.h"

#include <QFlags>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class TLongOperation;
class TTsLangFile;

enum TAggregationType { atSum, atMin, atMax, atAvg, atCount };
enum TCubeCaseFilterType {
    ftInterval, ftLess, ftGreate, ftEqual, ftNotEqual, ftLessOrEqual, ftGreateOrEqual, ftTopN, ftBottomN
};
enum TCubeChartType { ctBars, ctLines, ctPoints, ctArea, ctPie };
enum TCellTypes { ctResult = 0x01, ctEmpty = 0x02, ctHeader = 0x04 };
Q_DECLARE_FLAGS(TCellType, TCellTypes)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCellType)
enum TCubeHeaderBorders { chbLeft = 0x01, chbRight = 0x02, chbTop = 0x04, chbBottom = 0x08 };
Q_DECLARE_FLAGS(TCubeHeaderBorder, TCubeHeaderBorders)
Q_DECLARE_OPERATORS_FOR_FLAGS(TCubeHeaderBorder)
enum TCubeDimensionTypes { cdtCols, cdtRows, cdtUnused };
enum TDropPosition { dpLeft, dpCenter, dpRight };
enum TCubeGridCasesShowMethod { csmValues, csmPercentByCol, csmPercentByRow };
enum TSizeGripPostion { sgpTopLeft, sgpTopRight, sgpBottomRight, sgpBottomLeft };
enum TSizeGripChangePosition { sgcpToLeft, sgcpToRight, sgcpToTop, sgcpToBottom };

using TPoints = QVector<QPoint>;

// The splits of a date field: a set of TDateInterval (diCustom makes no column).
class TDateSplit {
public:
    TDateSplit() = default;
    TDateSplit(std::initializer_list<TDateInterval> intervals)
    {
        for (TDateInterval i : intervals)
            Include(i);
    }
    bool Has(TDateInterval i) const { return (FBits & Bit(i)) != 0; }
    void Include(TDateInterval i) { FBits = quint8(FBits | Bit(i)); }
    void Exclude(TDateInterval i) { FBits = quint8(FBits & ~Bit(i)); }
    bool IsEmpty() const { return FBits == 0; }
    bool operator==(const TDateSplit& o) const { return FBits == o.FBits; }
    bool operator!=(const TDateSplit& o) const { return FBits != o.FBits; }
    // Year, quarter, month, day and weekday: the splits of a date given without a set.
    static TDateSplit Default() { return {diYear, diQuarter, diMonth, diDay, diWeekDay}; }

private:
    static quint8 Bit(TDateInterval i) { return quint8(1u << unsigned(i)); }
    quint8 FBits = 0;
};
using PDateSplit = const TDateSplit*;

// The cube's errors. The component errors of the engine's parts and the plain errors of the fact
// filter are both EKvException; the class tells the first kind apart.
class ECubeError : public EKvException {
public:
    using EKvException::EKvException;
};

// An ordered collection that owns its items; items are created only through Add and Insert.
template <typename T>
class TCubeCollection {
public:
    TCubeCollection() = default;
    TCubeCollection(const TCubeCollection&) = delete;
    TCubeCollection& operator=(const TCubeCollection&) = delete;
    virtual ~TCubeCollection() = default;

    int Count() const { return int(FItems.size()); }
    T* Items(int index) const { return FItems.at(size_t(CheckIndex(index))).get(); }
    T* Add()
    {
        FItems.push_back(std::make_unique<T>());
        return FItems.back().get();
    }
    T* Insert(int index)
    {
        if (index < 0 || index > Count())
            CheckIndex(index);
        FItems.insert(FItems.begin() + index, std::make_unique<T>());
        return FItems.at(size_t(index)).get();
    }
    void Delete(int index) { FItems.erase(FItems.begin() + CheckIndex(index)); }
    void Clear() { FItems.clear(); }
    // Moves an item to another place, the others keeping their order.
    void Move(int from, int to)
    {
        CheckIndex(from);
        CheckIndex(to);
        auto item = std::move(FItems[size_t(from)]);
        FItems.erase(FItems.begin() + from);
        FItems.insert(FItems.begin() + to, std::move(item));
    }
    // Takes an item out without freeing it (moving a dimension to the other side).
    std::unique_ptr<T> Extract(int index)
    {
        auto item = std::move(FItems[size_t(CheckIndex(index))]);
        FItems.erase(FItems.begin() + index);
        return item;
    }
    void Append(std::unique_ptr<T> item) { FItems.push_back(std::move(item)); }
    int IndexOf(const T* item) const
    {
        for (size_t i = 0; i < FItems.size(); ++i)
            if (FItems[i].get() == item)
                return int(i);
        return -1;
    }

protected:
    int CheckIndex(int index) const;

private:
    std::vector<std::unique_ptr<T>> FItems;
};

// Raises "Индекс %d вне диапазона" as a component error.
[[noreturn]] void CubeIndexError(qint64 index);

template <typename T>
int TCubeCollection<T>::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        CubeIndexError(index);
    return index;
}

// One dimension placed on a side of the cube: a column of the column cache.
class TCubeDimension {
public:
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& v) { FFieldName = v; }
    void Assign(const TCubeDimension& source) { FFieldName = source.FFieldName; }

private:
    QString FFieldName;
};

// The dimensions of one side, outermost first.
class TCubeDimensions : public TCubeCollection<TCubeDimension> {
public:
    // The field names in order.
    QStringList Names() const;
    // Appends a dimension with the name.
    TCubeDimension* AddName(const QString& fieldName);
};

// One fact (a numeric measure) of the cube.
class TCubeCase {
public:
    const QString& DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& v) { FDisplayFormat = v; }
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& v) { FFieldName = v; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment v) { FAlignment = v; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; }
    TAggregationType AggregationType() const { return FAggregationType; }
    void SetAggregationType(TAggregationType v) { FAggregationType = v; }
    void Assign(const TCubeCase& source);

private:
    QString FDisplayFormat = QStringLiteral(",0.00");
    QString FFieldName;
    TAlignment FAlignment = taRightJustify;
    bool FVisible = true;
    TAggregationType FAggregationType = atSum;
};

// The facts; a fact's index here is its fact number in every cell.
class TCubeCases : public TCubeCollection<TCubeCase> {
public:
    TCubeCase* AddCase(const QString& fieldName, TAggregationType aggregation = atSum);
};

// The value filter of one dimension.
class TCubeDimensionFilter {
public:
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& v) { FFieldName = v; }
    // Sorted (the framework's string order, without case).
    const QStringList& AcceptValues() const { return FAcceptValues; }
    // Copies the list and sorts the copy.
    void SetAcceptValues(const QStringList& values);
    // True when the accepted values hold the text, without regard to letter case.
    bool Accepts(const QString& value) const;
    int FieldNo() const { return FFieldNo; }
    void SetFieldNo(int v) { FFieldNo = v; }
    void Assign(const TCubeDimensionFilter& source);

private:
    QString FFieldName;
    QStringList FAcceptValues;
    int FFieldNo = -1;
};

class TCubeDimensionFilters : public TCubeCollection<TCubeDimensionFilter> {
public:
    // The first filter whose name equals DimensionName exactly (with case); -1 when none.
    int ItemIndex(const QString& DimensionName) const;
};

// The fact filter: keeps the values of one dimension whose aggregated fact passes a comparison.
class TCubeCaseFilter {
public:
    double Min() const { return FMin; }
    void SetMin(double v) { FMin = v; }
    double Max() const { return FMax; }
    void SetMax(double v) { FMax = v; }
    int Count() const { return FCount; }
    void SetCount(int v) { FCount = v; }
    TCubeCaseFilterType FilterType() const { return FFilterType; }
    void SetFilterType(TCubeCaseFilterType v) { FFilterType = v; }
    const QString& CaseName() const { return FCaseName; }
    void SetCaseName(const QString& v) { FCaseName = v; }
    // Empty: the filter is off.
    const QString& DimensionName() const { return FDimensionName; }
    void SetDimensionName(const QString& v) { FDimensionName = v; }
    TAggregationType AggregationType() const { return FAggregationType; }
    void SetAggregationType(TAggregationType v) { FAggregationType = v; }
    void Assign(const TCubeCaseFilter& source) { *this = source; }

    bool Active() const { return !FDimensionName.isEmpty(); }
    // The comparison of an aggregated figure (TopN and BottomN let every value pass).
    bool Passes(double f) const;

private:
    double FMin = 0;
    double FMax = 0;
    int FCount = 0;
    TCubeCaseFilterType FFilterType = ftInterval;
    QString FCaseName;
    QString FDimensionName;
    TAggregationType FAggregationType = atSum;
};

// The cube's texts; a language file may replace them (ReadCubeCommonLocalization).
struct TCubeTexts {
    QString SaxsTrendTitle = QStringLiteral("Тренд");
    QString SerrInvalidFieldName = QStringLiteral("Неверное имя поля %s");
    QString SerrIndexOutOfBounds = QStringLiteral("Индекс %d вне диапазона");
    QString SerrInvalidCaseCount = QStringLiteral("Не указано ни одного факта");
    QString SerrCubeSourceNotAssigned = QStringLiteral("Не подключен источник данных куба");
    QString SerrTooManyDimensions = QStringLiteral("Слишком много открытых измерений");
    QString SerrDataSetNotAssigned = QStringLiteral("Не указан набор данных для построения куба");
    QString ShdrDimensionsHint = QStringLiteral("%s (%d из %d)");
    QString ScllEmptyField = QStringLiteral("<...>");
    QString ScllResult = QStringLiteral("Итого");
    QString SmsgCubeAggNoCases = QStringLiteral("Нет не одного факта для отображения");
    QString ScolCubeSelectorCasesCaption = QStringLiteral("Факты");
    QString SinfCubeSelectorDimensionNone = QStringLiteral("(Не фильтровать)");
    QString SlblCubeSelectorIntervalMinCaption = QStringLiteral("Начиная с");
    QString SlblCubeSelectorIntervalMaxCaption = QStringLiteral("По");
    QString SlblCubeSelectorMinCaption = QStringLiteral("Значение");
    QString SinfCellDetail = QStringLiteral("Детализация ячейки");
};

// The texts of the process; the first call registers the localization procedure.
TCubeTexts& CubeTexts();

class QBoxLayout;
class QWidget;
// The box layout of a component container with its closing stretch taken away, so that the
// component's own view added next takes all the room below the tool bar (a new one when the
// container has none).
QBoxLayout* CubeClientLayout(QWidget* AContainer);
// "Не указан источник.": what a cube component, or the chart of one, says when it is prepared
// without its data.
const QString& CubeSourceNotSetText();
// Reads the texts from a language file (section "CubeCommon" when ASection is empty); each key is
// AKeyPrefix + the text's key, "infCellDetail" without the prefix; a missing key keeps the text.
void ReadCubeCommonLocalization(TTsLangFile* ALangFile, const QString& ASection, const QString& AKeyPrefix);

// Fills a "%s"/"%d" text of the table with arguments, in order.
QString CubeFormat(const QString& text, const QStringList& args);
[[noreturn]] void CubeInvalidFieldName(const QString& name);

// Progress of a long cube operation: (Sender, current, maximum, message).
using TCubeProgressEvent = std::function<void(QObject* Sender, qint64 current, qint64 max, const QString& message)>;

// Reports progress of a load or build and lets the user stop it: joins the long operation that
// runs for the window, or runs its own; a stop ends the work with EOperationInterrupted.
class TCubeProgress {
public:
    TCubeProgress(QObject* window, QObject* sender, const TCubeProgressEvent& event, const QString& text);
    ~TCubeProgress();
    TCubeProgress(const TCubeProgress&) = delete;
    TCubeProgress& operator=(const TCubeProgress&) = delete;
    // Cheap enough for every record: does real work only every few thousand calls.
    void Step(qint64 current, qint64 max)
    {
        if ((current & 0xFFF) == 0)
            DoStep(current, max);
    }
    void DoStep(qint64 current, qint64 max);

private:
    TLongOperation* FOperation = nullptr;
    std::unique_ptr<TLongOperation> FOwn;
    QObject* FSender;
    TCubeProgressEvent FEvent;
    QString FText;
};

class QWidget;
// The help topic numbers of the cube's dialogs.
enum : int { hcCubeSelector = 2175, hcCubeAggType = 2176, hcCubeSelectorDim = 7030 };
// F1 in AForm opens the configuration's help at the topic: the document of the help folder named
// as the help file with "_" and the topic number before its extension ("demo_2176.html" for
// "demo.html") when there is one, else the help file itself, as F1 in the main window opens it;
// with neither, the user is told that the help file is not found.
void CubeSetHelpTopic(QWidget* AForm, int ATopic);
// The document F1 opens for the topic (empty when neither exists).
QString CubeHelpDocument(int ATopic);
