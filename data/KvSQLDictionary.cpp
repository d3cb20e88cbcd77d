#include "data/KvSQLDictionary.h"

#include "foundation/KvIniFile.h"
#include "framework/core/Exception.h"

#include <QFileInfo>

namespace {
const QString kItemName = QStringLiteral("ITEM_NAME");
const QString kItemGroup = QStringLiteral("ITEM_GROUP");
const QString kItemValue = QStringLiteral("ITEM_VALUE");
const QString kItemRemark = QStringLiteral("ITEM_REMARK");

QString LineOf(const QStringList& list, int i)
{
    return i < list.size() ? list.at(i) : QString();
}
} // namespace

int TKvSQLDictItems::IndexOf(const QString& AName) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)]->Name == AName)
            return i;
    return -1;
}

TKvSQLDictItem* TKvSQLDictItems::AddTerm(const QString& AName, const QString& AGroup, const QString& AValue,
                                         const QString& ARemark)
{
    auto item = std::make_unique<TKvSQLDictItem>();
    item->Name = AName;
    item->Group = AGroup;
    item->Value = AValue;
    item->Remark = ARemark;
    FItems.push_back(std::move(item));
    return FItems.back().get();
}

TKvSQLDictionary::TKvSQLDictionary(QObject* AOwner) : TComponent(AOwner) {}

TKvSQLDictionary::~TKvSQLDictionary() = default;

void TKvSQLDictionary::SetDictName(const QString& Value)
{
    if (!FReadyDictFileName.isEmpty() && QFileInfo::exists(FReadyDictFileName)) {
        TKvIniFile ini(FReadyDictFileName);
        QString section;
        for (const QString& s : ini.ReadSections())
            if (s.compare(Value, Qt::CaseInsensitive) == 0) {
                section = s;
                break;
            }
        if (section.isEmpty())
            throw EKvException(QStringLiteral("Словарь %1 не найден").arg(Value));
        LoadFromIni(&ini, section);
    }
    FDictName = Value;
}

void TKvSQLDictionary::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    if (!AIniFile)
        return;
    const QStringList names = AIniFile->ReadStrings(ASection, kItemName);
    const QStringList groups = AIniFile->ReadStrings(ASection, kItemGroup);
    const QStringList values = AIniFile->ReadStrings(ASection, kItemValue);
    const QStringList remarks = AIniFile->ReadStrings(ASection, kItemRemark);
    FItems.ItemsClear();
    for (int i = 0; i < names.size(); ++i)
        FItems.AddTerm(names.at(i), LineOf(groups, i), LineOf(values, i), LineOf(remarks, i));
}

void TKvSQLDictionary::SaveToIni(TKvIniFile* AIniFile, const QString& ASection) const
{
    if (!AIniFile)
        return;
    QStringList names, groups, values, remarks;
    for (int i = 0; i < FItems.Count(); ++i) {
        const TKvSQLDictItem* item = FItems.GetKvSQLDictItem(i);
        names << item->Name;
        groups << item->Group;
        values << item->Value;
        remarks << item->Remark;
    }
    AIniFile->WriteStrings(ASection, kItemName, names);
    AIniFile->WriteStrings(ASection, kItemGroup, groups);
    AIniFile->WriteStrings(ASection, kItemValue, values);
    AIniFile->WriteStrings(ASection, kItemRemark, remarks);
}

QString TKvSQLDictionary::GetTerm(const QString& ATermName) const
{
    const int i = FItems.IndexOf(ATermName);
    return i < 0 ? QString() : FItems.GetKvSQLDictItem(i)->Value;
}

void TKvSQLDictionary::CopyFrom(const TKvSQLDictionary& ASource)
{
    if (&ASource == this)
        return;
    FItems.ItemsClear();
    for (int i = 0; i < ASource.FItems.Count(); ++i) {
        const TKvSQLDictItem* item = ASource.FItems.GetKvSQLDictItem(i);
        FItems.AddTerm(item->Name, item->Group, item->Value, item->Remark);
    }
    FReadyDictFileName = ASource.FReadyDictFileName;
    FDictName = ASource.FDictName;
}
