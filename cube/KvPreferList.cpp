#include "cube/KvPreferList.h"

#include "cube/CubeEngine.h"
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvContainer.h"

const QString& TKvPreferList::Yes()
{
    static const QString yes = QStringLiteral("Да");
    return yes;
}

const QString& TKvPreferList::No()
{
    static const QString no = QStringLiteral("Нет");
    return no;
}

TKvPreferItem* TKvPreferList::AddItem(const QString& Name)
{
    TLine line;
    line.Text = Name;
    line.Item = std::make_unique<TKvPreferItem>();
    line.Item->SetPreferName(Name);
    FLines.push_back(std::move(line));
    return FLines.back().Item.get();
}

void TKvPreferList::AddLine(const QString& Text)
{
    TLine line;
    line.Text = Text;
    FLines.push_back(std::move(line));
}

void TKvPreferList::Rearrange(const QStringList& ALines, const QList<int>& AOrigins)
{
    std::vector<TLine> lines;
    for (int j = 0; j < ALines.size(); ++j) {
        TLine line;
        line.Text = ALines[j];
        const int from = j < AOrigins.size() ? AOrigins[j] : -1;
        if (from >= 0 && from < Count())
            line.Item = std::move(FLines[size_t(from)].Item);
        lines.push_back(std::move(line));
    }
    FLines = std::move(lines);
}

void TKvPreferList::SyncWithLines()
{
    for (TLine& line : FLines) {
        if (!line.Item)
            line.Item = std::make_unique<TKvPreferItem>();
        const int eq = line.Text.indexOf(QLatin1Char('='));
        line.Item->SetPreferName((eq < 0 ? line.Text : line.Text.left(eq)).trimmed());
    }
}

void TKvPreferList::SaveToFile(const QString& AFileName, const QString& ASection) const
{
    TKvIniFile ini(AFileName);
    const QString& s = ASection;
    int i = 0;
    for (const TLine& line : FLines) {
        if (!line.Item)
            continue;
        TKvPreferItem& item = *line.Item;
        const QString n = QLatin1Char('_') + QString::number(i);
        ini.WriteString(s, s + QStringLiteral("PREFERNAME") + n, item.PreferName());
        ini.WriteStrings(s, s + QStringLiteral("HORIZONTAL") + n, item.PreferHorizontal());
        ini.WriteStrings(s, s + QStringLiteral("VERTICAL") + n, item.PreferVertical());
        ini.WriteStrings(s, s + QStringLiteral("CASEVISIBLE") + n, item.PreferCasesVisible());
        ini.WriteBool(s, s + QStringLiteral("KEEPFILTER") + n, item.KeepFilters());
        ini.WriteStrings(s, s + QStringLiteral("FILTERSTR") + n, item.FilterStr());
        ++i;
    }
    ini.WriteInteger(s, s + QStringLiteral("PREFERCOUNT"), i);
    ini.UpdateFile();
}

void TKvPreferList::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    ClearList();
    const TKvIniFile ini(AFileName);
    const QString& s = ASection;
    const int count = ini.ReadInteger(s, s + QStringLiteral("PREFERCOUNT"), 0);
    for (int i = 0; i < count; ++i) {
        const QString n = QLatin1Char('_') + QString::number(i);
        TKvPreferItem* item = AddItem(ini.ReadString(s, s + QStringLiteral("PREFERNAME") + n, QString()));
        item->PreferHorizontal() = ini.ReadStrings(s, s + QStringLiteral("HORIZONTAL") + n);
        item->PreferVertical() = ini.ReadStrings(s, s + QStringLiteral("VERTICAL") + n);
        item->PreferCasesVisible() = ini.ReadStrings(s, s + QStringLiteral("CASEVISIBLE") + n);
        item->SetKeepFilters(ini.ReadBool(s, s + QStringLiteral("KEEPFILTER") + n, false));
        if (item->KeepFilters())
            item->FilterStr() = ini.ReadStrings(s, s + QStringLiteral("FILTERSTR") + n);
    }
}

QString TKvPreferList::KnowPreferItems() const
{
    QStringList names;
    for (const TLine& line : FLines)
        if (line.Item)
            names << line.Item->PreferName();
    // A name holding ";", a quote or "&" is shown and chosen whole.
    return KvDropDownItems(names);
}

void TKvPreferList::SaveFilters(TKvPreferItem* APreferItem, TCubeEngine& Engine)
{
    APreferItem->FilterStr().clear();
    TCubeDimensionFilters& filters = Engine.DimensionFilters();
    for (int i = 0; i < filters.Count(); ++i)
        for (const QString& value : filters.Items(i)->AcceptValues())
            APreferItem->FilterStr() << filters.Items(i)->FieldName() + QLatin1Char('|') + value;
}

void TKvPreferList::KeepPreferItem(const QString& AItem, TCubeEngine& Engine)
{
    for (TLine& line : FLines) {
        if (!line.Item || line.Item->PreferName() != AItem)
            continue;
        TKvPreferItem& item = *line.Item;
        item.PreferHorizontal() = Engine.Rows().Names();
        item.PreferVertical() = Engine.Cols().Names();
        item.PreferCasesVisible().clear();
        for (int i = 0; i < Engine.Cases().Count(); ++i)
            item.PreferCasesVisible() << (Engine.Cases().Items(i)->Visible() ? Yes() : No());
        if (item.KeepFilters())
            SaveFilters(&item, Engine);
    }
}

void TKvPreferList::SharePreferItem(const QString& AItem, TCubeEngine& Engine) const
{
    for (const TLine& line : FLines) {
        if (!line.Item || line.Item->PreferName() != AItem)
            continue;
        TKvPreferItem& item = *line.Item;
        Engine.Cols().Clear();
        Engine.Rows().Clear();
        for (const QString& name : item.PreferVertical())
            Engine.Cols().AddName(name);
        for (const QString& name : item.PreferHorizontal())
            Engine.Rows().AddName(name);
        const QStringList& visible = item.PreferCasesVisible();
        for (int i = 0; i < Engine.Cases().Count() && i < visible.size(); ++i)
            Engine.Cases().Items(i)->SetVisible(visible.at(i) == Yes());
    }
}

void TKvPreferList::DeletePreferItem(const QString& AItem)
{
    for (size_t i = FLines.size(); i-- > 0;)
        if (FLines[i].Item && FLines[i].Item->PreferName() == AItem)
            FLines.erase(FLines.begin() + qint64(i));
}
