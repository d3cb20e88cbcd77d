#include "Platform/KvButtonConfigDescription.h"
#include "framework/ui/PlainText.h"

#include "foundation/controls/KvComboEdit.h"
#include "foundation/KvIniFile.h"
#include "framework/core/Exception.h"

#include <QLineEdit>

#include <functional>

namespace {
const char* const kTagProperty = "Tag";
}

void TKvButtonConfigItem::SetNickName(const QString& AValue)
{
    if (AValue.trimmed().isEmpty())
        throw EKvException(QStringLiteral("TKvButtonConfigItem: пустое значение недопустимо"));
    FNickName = AValue;
}

void TKvButtonConfigItem::SetClassBelong(const QString& AValue)
{
    if (AValue.trimmed().isEmpty())
        throw EKvException(QStringLiteral("TKvButtonConfigItem: пустое значение недопустимо. ") +
                           QStringLiteral("Процедура должна принадлежать классу.") + QLatin1Char('\r') +
                           QStringLiteral("Если ее могут ") +
                           QStringLiteral("использовать компоненты всех классов - ") + KvAnyoneClass);
    FClassBelong = AValue;
}

bool TKvButtonConfigItem::AppliesTo(const QString& AComponentClass) const
{
    return FClassBelong == AComponentClass || FClassBelong == KvAnyoneClass;
}

TKvButtonConfigItem* TKvButtonsConfigItems::Add(const QString& AClassBelong)
{
    auto item = std::make_unique<TKvButtonConfigItem>();
    item->SetClassBelong(AClassBelong);
    FList.push_back(std::move(item));
    return FList.back().get();
}

void TKvButtonsConfigItems::CheckBounds(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EKvException(QStringLiteral("TKvButtonsConfigItems: недопустимый индекс '") + QString::number(AIndex) +
                           QLatin1Char('\''));
}

TKvButtonConfigItem* TKvButtonsConfigItems::Item(int AIndex) const
{
    CheckBounds(AIndex);
    return FList.at(size_t(AIndex)).get();
}

int TKvButtonsConfigItems::FindShown(const QString& AValue, const QString& AComponentClass, bool AMenu) const
{
    for (int i = 0; i < Count(); ++i) {
        const TKvButtonConfigItem* item = FList.at(size_t(i)).get();
        if (item->NickName() == AValue && (AMenu ? item->AppliesToMenu() : item->AppliesTo(AComponentClass)))
            return i;
    }
    return -1;
}

void TKvButtonsConfigItems::ChooserLines(const QString& AComponentClass, bool AMenu, QStringList& ALines,
                                         QList<int>& ATags) const
{
    ALines.clear();
    ATags.clear();
    for (int i = 0; i < Count(); ++i) {
        const TKvButtonConfigItem* item = FList.at(size_t(i)).get();
        if (AMenu ? item->AppliesToMenu() : item->AppliesTo(AComponentClass)) {
            ALines << item->Caption() + QLatin1Char('=') + item->Description();
            ATags << item->Tag();
        }
    }
}

QString TKvButtonsConfigItems::NickNameAt(int ATag) const
{
    return ATag >= 0 && ATag < Count() ? FList.at(size_t(ATag))->NickName() : QString();
}

void TKvButtonsConfigItems::AddSection(const TKvIniFile& AIniFile, const QString& ASection, const QString& ABelong)
{
    for (const QString& key : AIniFile.ReadSection(ASection)) {
        if (key.trimmed().isEmpty())
            continue;
        TKvButtonConfigItem* item = Add(ABelong);
        const QString value = AIniFile.ReadString(ASection, key, QString());
        item->SetNickName(key);
        const int tab = value.indexOf(QLatin1Char('\t'));
        item->SetCaption(tab < 0 ? QString() : value.left(tab));
        item->SetDescription(tab < 0 ? value : value.mid(tab + 1));
        item->SetTag(Count() - 1);
    }
}

const QStringList& KvButtonsConfigClasses()
{
    static const QStringList classes{KvAnyoneClass,
                                     QStringLiteral("TKvDBGrid"),
                                     QStringLiteral("TKvDBCube"),
                                     QStringLiteral("TKvDBPlanGrid"),
                                     QStringLiteral("TKvDBReport"),
                                     QStringLiteral("TKvDBReport2"),
                                     QStringLiteral("TKvDBChart"),
                                     KvMenuConfigClass};
    return classes;
}

void KvLoadButtonsCatalogue(const QString& AFileName, TKvButtonsConfigItems& AComponents,
                            TKvButtonsConfigItems& ASwitches, TKvButtonsConfigItems& AProcedures)
{
    const TKvIniFile ini(AFileName);
    for (const QString& cls : KvButtonsConfigClasses())
        AComponents.AddSection(ini, QStringLiteral("EDITORS_") + cls, cls);
    for (const QString& cls : KvButtonsConfigClasses())
        ASwitches.AddSection(ini, QStringLiteral("SWITCHES_") + cls, cls);
    for (const QString& cls : KvButtonsConfigClasses())
        AProcedures.AddSection(ini, QStringLiteral("PROCEDURES_") + cls, cls);
}

int KvOptionTag(const TKvComboEdit* AField)
{
    bool ok = false;
    const int tag = AField->property(kTagProperty).toInt(&ok);
    return ok ? tag : -1;
}

void KvSetOptionTag(TKvComboEdit* AField, int ATag)
{
    AField->setProperty(kTagProperty, ATag);
}

static void ShowEntry(TKvComboEdit* AField, const QString& AFixedHint, const TKvButtonConfigItem* AItem)
{
    AField->SetText(AItem->Caption());
    AField->setToolTip(KvPlainToolTip(AFixedHint + QLatin1Char('\r') + AItem->Description()));
    KvSetOptionTag(AField, AItem->Tag());
}

void KvClearOptionEntry(TKvComboEdit* AField, const QString& AFixedHint)
{
    AField->SetText(QString());
    AField->setToolTip(KvPlainToolTip(AFixedHint));
    KvSetOptionTag(AField, -1);
}

void KvShowOptionEntry(TKvComboEdit* AField, const QString& AFixedHint, const TKvButtonsConfigItems* AList,
                       const QString& AValue, const QString& AComponentClass, bool AMenu)
{
    KvClearOptionEntry(AField, AFixedHint);
    if (!AList)
        return;
    const int index = AList->FindShown(AValue, AComponentClass, AMenu);
    if (index >= 0)
        ShowEntry(AField, AFixedHint, AList->Item(index));
}

bool KvChooseOptionEntry(TKvComboEdit* AField, const QString& AFixedHint, const TKvButtonsConfigItems* AList,
                         const QString& AComponentClass, bool AMenu,
                         const std::function<bool(int& AIndex, QStringList& ALines)>& AChoose, QString& ANickName)
{
    if (!AList)
        return false;
    QStringList lines;
    QList<int> tags;
    AList->ChooserLines(AComponentClass, AMenu, lines, tags);
    const int current = KvOptionTag(AField);
    int index = -1;
    for (int i = 0; i < tags.size(); ++i)
        if (tags.at(i) == current)
            index = i;
    if (!AChoose(index, lines) || index < 0 || index >= tags.size())
        return false;
    const TKvButtonConfigItem* item = AList->Item(tags.at(index));
    ShowEntry(AField, AFixedHint, item);
    ANickName = item->NickName();
    return true;
}
