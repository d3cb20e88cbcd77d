#include "zuzoridiziza/Profiles.h"

#include "Common/CommonProcedures.h"
#include "foundation/KvIniFile.h"
#include "foundation/KvUtils.h"
#include "framework/platform/Paths.h"

void TProfile::SetDefaults(int ASysCount, int ARoleCount)
{
    FileSystem = QStringLiteral("Документация по системе");
    FileRoles = QStringLiteral("Документация по ролям");
    MarginLeft = 1300;
    MarginRight = 500;
    MarginTop = 500;
    MarginBottom = 500;
    PrintImages = true;
    SysItems.clear();
    for (int i = 1; i < ASysCount; ++i)
        SysItems << QString::number(i);
    RoleItems.clear();
    for (int i = 1; i < ARoleCount; ++i)
        RoleItems << QString::number(i);
    ExcButtons = DefaultExcludedButtons();
}

const QStringList& TProfile::DefaultExcludedButtons()
{
    static const QStringList captions = {
        QStringLiteral("Белый фон"),          QStringLiteral("В конец"),
        QStringLiteral("В начало"),           QStringLiteral("Данные по диапазону"),
        QStringLiteral("Данные по фрагменту"), QStringLiteral("Добавление"),
        QStringLiteral("Добавление по образцу"), QStringLiteral("Легенда"),
        QStringLiteral("Масштаб"),            QStringLiteral("Метки"),
        QStringLiteral("Найти"),              QStringLiteral("Настройка"),
        QStringLiteral("Обновить"),           QStringLiteral("Объем"),
        QStringLiteral("Оси графика вкл/выкл"), QStringLiteral("Отображать факты"),
        QStringLiteral("Отобраэжать проценты"), QStringLiteral("Печать"),
        QStringLiteral("Подписи гор/верт"),   QStringLiteral("Поиск с фильтром"),
        QStringLiteral("Показать данные"),    QStringLiteral("Продолжить поиск"),
        QStringLiteral("Редактирование"),     QStringLiteral("Содержимое"),
        QStringLiteral("Сортировка"),         QStringLiteral("Сохранить в файл"),
        QStringLiteral("Тип графика"),        QStringLiteral("Транспонировать"),
        QStringLiteral("Убрать фильтр"),      QStringLiteral("Удаление"),
        QStringLiteral("Фильтр"),             QStringLiteral("Фильтр по полю"),
        QStringLiteral("Фильтровать"),        QStringLiteral("Цвета"),
        QStringLiteral("Экспорт"),            QStringLiteral("Экспорт в HTML"),
        QStringLiteral("Экспорт в MS Excel"), QStringLiteral("Экспорт в MS Word")};
    return captions;
}

void TProfileList::Add(std::unique_ptr<TProfile> AProfile)
{
    FItems.push_back(std::move(AProfile));
}

TProfile* TProfileList::AddProfile(const QString& AName)
{
    auto profile = std::make_unique<TProfile>();
    profile->Name = AName;
    TProfile* result = profile.get();
    Add(std::move(profile));
    return result;
}

TProfile* TProfileList::FindByName(const QString& AName) const
{
    for (const auto& p : FItems)
        if (QString::localeAwareCompare(p->Name.toLower(), AName.toLower()) == 0)
            return p.get();
    return nullptr;
}

int TProfileList::IndexOf(const TProfile* AProfile) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == AProfile)
            return int(i);
    return -1;
}

void TProfileList::DeleteProfile(TProfile* AProfile)
{
    const int index = IndexOf(AProfile);
    if (index >= 0)
        Delete(index);
}

void TProfileList::Delete(int AIndex)
{
    FItems.erase(FItems.begin() + AIndex);
}

QString TProfileList::OutputFolder()
{
    // The program's folder is installed read-only here, so a document saved there by default
    // could never be written: the defaults go to the user's documents folder.
    const QString documents = KvDocumentsFolder();
    return documents.isEmpty() ? ApplicationPath() : IncludeTrailingPathDelimiter(documents);
}

void TProfileList::LoadFromFile(const QString& AFileName, const QString& ASection, int ASysCount, int ARoleCount)
{
    Clear();
    TProfile* defaults = AddProfile(KvDefaultProfileName);
    defaults->SetDefaults(ASysCount, ARoleCount);
    TKvIniFile ini(AFileName);
    const int count = ini.ReadInteger(ASection, QStringLiteral("COUNT"), 0);
    for (int i = 0; i < count; ++i) {
        const QString s = ASection + QLatin1Char('_') + QString::number(i);
        auto p = std::make_unique<TProfile>();
        p->Name = ini.ReadString(s, QStringLiteral("NAME"), QStringLiteral("noname"));
        p->FileSystem = ini.ReadString(s, QStringLiteral("FILE_SYSTEM"), OutputFolder() + QStringLiteral("Документация по системе"));
        p->FileRoles = ini.ReadString(s, QStringLiteral("FILE_ROLES"), OutputFolder() + QStringLiteral("Документация по ролям"));
        p->MarginTop = ini.ReadInteger(s, QStringLiteral("MARGIN_TOP"), 500);
        p->MarginBottom = ini.ReadInteger(s, QStringLiteral("MARGIN_BOTTOM"), 500);
        p->MarginLeft = ini.ReadInteger(s, QStringLiteral("MARGIN_LEFT"), 1300);
        p->MarginRight = ini.ReadInteger(s, QStringLiteral("MARGIN_RIGHT"), 500);
        p->SysItems = ini.ReadStrings(s, QStringLiteral("SYS_ITEMS"));
        p->RoleItems = ini.ReadStrings(s, QStringLiteral("ROLE_ITEMS"));
        p->ExcButtons = ini.ReadStrings(s, QStringLiteral("EXC_BUTTONS"));
        p->PrintImages = ini.ReadBool(s, QStringLiteral("PRINT_IMAGES"), true);
        Add(std::move(p));
    }
}

void TProfileList::SaveToFile(const QString& AFileName, const QString& ASection) const
{
    TKvIniFile ini(AFileName, true);
    SaveToIni(ini, ASection);
    // Written here, so that a file that cannot be written is an error the caller sees.
    ini.UpdateFile();
}

void TProfileList::SaveToIni(TKvIniFile& ini, const QString& ASection) const
{
    // The default profile left out is the first of that name.
    const TProfile* defaults = FindByName(KvDefaultProfileName);
    ini.WriteInteger(ASection, QStringLiteral("COUNT"), Count() - (defaults ? 1 : 0));
    int number = 0;
    for (const auto& p : FItems) {
        if (p.get() == defaults)
            continue;
        const QString s = ASection + QLatin1Char('_') + QString::number(number++);
        ini.WriteString(s, QStringLiteral("NAME"), p->Name);
        ini.WriteString(s, QStringLiteral("FILE_SYSTEM"), p->FileSystem);
        ini.WriteString(s, QStringLiteral("FILE_ROLES"), p->FileRoles);
        ini.WriteInteger(s, QStringLiteral("MARGIN_TOP"), p->MarginTop);
        ini.WriteInteger(s, QStringLiteral("MARGIN_BOTTOM"), p->MarginBottom);
        ini.WriteInteger(s, QStringLiteral("MARGIN_LEFT"), p->MarginLeft);
        ini.WriteInteger(s, QStringLiteral("MARGIN_RIGHT"), p->MarginRight);
        ini.WriteStrings(s, QStringLiteral("SYS_ITEMS"), p->SysItems, QString());
        ini.WriteStrings(s, QStringLiteral("ROLE_ITEMS"), p->RoleItems, QString());
        ini.WriteStrings(s, QStringLiteral("EXC_BUTTONS"), p->ExcButtons, QString());
        ini.WriteBool(s, QStringLiteral("PRINT_IMAGES"), p->PrintImages);
    }
}
