#include "Platform/KvBrainTree.h"

#include "foundation/KvIniFile.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/db/DataSet.h"
#include "framework/db/DataSource.h"
#include "framework/db/Field.h"
#include "framework/platform/Paths.h"
#include "framework/text/FormatSettings.h"
#include "reports/KvRTFExport.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

// ---- TKvBrainTreeCell ----

TKvBrainTreeCell::TKvBrainTreeCell(TKvBrainTreeCell* AParent, const QString& ACaption)
    : Caption(ACaption), Parent(AParent)
{
}

TKvBrainTreeCell::~TKvBrainTreeCell() = default;

TKvBrainTreeCell* TKvBrainTreeCell::FindChild(const QString& ACaption) const
{
    return FIndex.value(ACaption, nullptr);
}

TKvBrainTreeCell* TKvBrainTreeCell::AddChild(const QString& ACaption)
{
    if (TKvBrainTreeCell* found = FindChild(ACaption))
        return found;
    FChildren.push_back(std::make_unique<TKvBrainTreeCell>(this, ACaption));
    TKvBrainTreeCell* child = FChildren.back().get();
    FIndex.insert(ACaption, child);
    return child;
}

void TKvBrainTreeCell::ClearChildren()
{
    FIndex.clear();
    FChildren.clear();
}

// ---- TKvBrainRefer / TKvBrainDimensions ----

void TKvBrainRefer::AddValue(const QString& AValue, const QString& ACode)
{
    if (contains(AValue))
        return;
    append(AValue);
    Codes.append(ACode);
}

void TKvBrainRefer::FillDays(double AFirst, double ALast, const QString& AFormat)
{
    ClearValues();
    const double first = std::floor(AFirst);
    const double last = std::floor(ALast);
    for (double day = first; day <= last; day += 1) {
        const QString text = FormatDateTime(AFormat, day);
        append(text);
        Codes.append(text);
    }
}

TKvBrainRefer* TKvBrainDimensions::Add(const QString& AFieldName, const QString& ACodeFieldName)
{
    auto refer = std::make_unique<TKvBrainRefer>();
    refer->FieldName = AFieldName;
    refer->CodeFieldName = ACodeFieldName;
    FItems.push_back(std::move(refer));
    return FItems.back().get();
}

// ---- TKvBrainTree ----

TKvBrainTree::TKvBrainTree(QObject* AOwner)
    : TComponent(AOwner), FRTFExport(new TKvRTFExport(this))
{
}

TKvBrainTree::~TKvBrainTree() = default;

TDataSet* TKvBrainTree::DataSet() const
{
    return FDataSource ? FDataSource->DataSet() : nullptr;
}

void TKvBrainTree::AddDimension(const QString& AFieldName, const QString& ACodeFieldName)
{
    FDimensions.Add(AFieldName, ACodeFieldName);
}

void TKvBrainTree::LoadData()
{
    TDataSet* ds = DataSet();
    if (!FDataSource || !ds) {
        Dialogs().ShowMessage(QStringLiteral("Не указан источник."));
        return;
    }
    if (!ds->Active())
        ds->Open();
    ds->DisableControls();
    try {
        FRoot = std::make_unique<TKvBrainTreeCell>();
        FRoot->FirstLevel = true;
        const int total = ds->RecordCount();
        int number = 0;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            for (int i = 0; i < FDimensions.Count(); ++i) {
                TKvBrainRefer* refer = FDimensions.Refer(i);
                refer->AddValue(ds->FieldByName(refer->FieldName)->AsString(),
                                ds->FieldByName(refer->CodeFieldName)->AsString());
            }
            if (FDimensions.Count() > 0)
                AddBranch(FRoot.get(), 0, ds);
            ++number;
            if (OnTreeBuild)
                OnTreeBuild(this, number, std::max(total, number), QStringLiteral("Загрузка данных."));
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

namespace {

// A field's text; a null field gives a null string, an empty one an empty string that is not null,
// so that a save writes back the null the plan's record held.
QString FieldText(const TField* AField)
{
    if (AField->IsNull())
        return QString();
    const QString text = AField->AsString();
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

void TKvBrainTree::AddBranch(TKvBrainTreeCell* ANode, int AIndex, TDataSet* ADataSet)
{
    TKvBrainRefer* refer = FDimensions.Refer(AIndex);
    TKvBrainTreeCell* child = ANode->AddChild(FieldText(ADataSet->FieldByName(refer->FieldName)));
    child->CodeValue = FieldText(ADataSet->FieldByName(refer->CodeFieldName));
    // The day level is the third one; a shorter list still ends in leaves.
    if (AIndex == 2 || AIndex == FDimensions.Count() - 1) {
        child->LastLevel = true;
        TField* fact = ADataSet->FieldByName(FactFiledName);
        child->Fact = fact->IsNull() ? 0.0 : fact->AsFloat();
        child->DayType = ADataSet->FieldByName(DayTypeFiledName)->AsString();
        return;
    }
    AddBranch(child, AIndex + 1, ADataSet);
}

void TKvBrainTree::LoadFromFile(const QString& AFileName, const QString& ASection)
{
    {
        TKvIniFile ini(AFileName);
        const QStringList fields = ini.ReadStrings(ASection, QStringLiteral("FIELDNAME"));
        const QStringList codes = ini.ReadStrings(ASection, QStringLiteral("CODEFIELDNAME"));
        ClearDimensions();
        for (int i = 0; i < fields.size(); ++i) {
            if (i >= codes.size())
                throw EKvException(QStringLiteral("List index out of bounds (%1)").arg(i));
            AddDimension(fields.at(i), codes.at(i));
        }
        FactFiledName = ini.ReadString(ASection, QStringLiteral("FACTFIELDNAME"), QString());
        DayTypeFiledName = ini.ReadString(ASection, QStringLiteral("DAYTYPEFIELDNAME"), QString());
        DaysPerWeek = ini.ReadInteger(ASection, QStringLiteral("DAYSPERWEEK"), 5);
        SumPrecision = ini.ReadInteger(ASection, QStringLiteral("SUMPRECISION"), -1);
    }
    FRTFExport->LoadFromFile(AFileName, ASection);
}

void TKvBrainTree::SaveToFile(const QString& AFileName, const QString& ASection)
{
    if (ExtractFileName(AFileName).isEmpty())
        return;
    {
        const QString path = KvResolvePath(AFileName);
        if (QFileInfo::exists(path))
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
        TKvIniFile ini(AFileName);
        QStringList fields, codes;
        for (int i = 0; i < FDimensions.Count(); ++i) {
            fields.append(FDimensions.Refer(i)->FieldName);
            codes.append(FDimensions.Refer(i)->CodeFieldName);
        }
        ini.WriteStrings(ASection, QStringLiteral("FIELDNAME"), fields, QString());
        ini.WriteStrings(ASection, QStringLiteral("CODEFIELDNAME"), codes, QString());
        ini.WriteString(ASection, QStringLiteral("FACTFIELDNAME"), FactFiledName);
        ini.WriteString(ASection, QStringLiteral("DAYTYPEFIELDNAME"), DayTypeFiledName);
        ini.WriteInteger(ASection, QStringLiteral("DAYSPERWEEK"), DaysPerWeek);
        ini.WriteInteger(ASection, QStringLiteral("SUMPRECISION"), SumPrecision);
        ini.UpdateFile();
    }
    FRTFExport->SaveToFile(AFileName, ASection);
}
