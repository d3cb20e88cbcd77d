#include "framework/ui/DBGridColumns.h"
#include "framework/db/DataSet.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyle>

TField* TColumn::Field(const TDataSet* dataSet) const
{
    return dataSet && !FFieldName.isEmpty() ? dataSet->FindField(FFieldName) : nullptr;
}

QString TColumn::Caption(const TDataSet* dataSet) const
{
    if (!FTitle.Caption().isEmpty())
        return FTitle.Caption();
    if (TField* f = Field(dataSet))
        return f->DisplayLabel();
    return FFieldName;
}

int TColumn::CharWidth(const TDataSet* dataSet) const
{
    if (FWidth > 0)
        return FWidth;
    if (TField* f = Field(dataSet))
        return f->DisplayWidth();
    return 10;
}

TColumn& TDBGridColumns::Add()
{
    FItems.push_back(std::make_unique<TColumn>());
    if (OnChange)
        OnChange();
    return *FItems.back();
}

TColumn& TDBGridColumns::Add(const QString& fieldName, const QString& caption, int width)
{
    auto c = std::make_unique<TColumn>();
    c->SetFieldName(fieldName);
    c->Title().SetCaption(caption);
    c->SetWidth(width);
    FItems.push_back(std::move(c));
    if (OnChange)
        OnChange();
    return *FItems.back();
}

void TDBGridColumns::Delete(int i)
{
    FItems.erase(FItems.begin() + i);
    if (OnChange)
        OnChange();
}

void TDBGridColumns::Move(int from, int to)
{
    if (from == to || from < 0 || to < 0 || from >= Count() || to >= Count())
        return;
    auto c = std::move(FItems[size_t(from)]);
    FItems.erase(FItems.begin() + from);
    FItems.insert(FItems.begin() + to, std::move(c));
    if (OnChange)
        OnChange();
}

int TDBGridColumns::IndexOf(const QString& fieldName) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void TDBGridColumns::RebuildColumns(const TDataSet* dataSet)
{
    FItems.clear();
    if (dataSet)
        for (int i = 0; i < dataSet->FieldCount(); ++i)
            if (dataSet->Fields(i)->Visible())
                Add(dataSet->Fields(i)->FieldName());
    if (OnChange)
        OnChange();
}

int GridCharsToPixels(int chars, const QFont& font)
{
    return chars * QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) + 4;
}

int HeaderTitlePixels(const QHeaderView* AHeader, const QString& ATitle)
{
    QFont bold = AHeader->font();
    bold.setBold(true);
    const int margin = AHeader->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, AHeader);
    return QFontMetrics(bold).horizontalAdvance(ATitle) + 2 * margin + 1;
}
