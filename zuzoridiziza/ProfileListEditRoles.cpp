// The roles document of the profile editor.
#include "zuzoridiziza/ProfileListEdit.h"

#include "Common/CommonProcedures.h"
#include "Common/UlvoApplication.h"
#include "Common/UlvoSecurity.h"
#include "Common/UlvoSecurityAdapter.h"
#include "data/KvMenuDataSet.h"
#include "data/KvIniClientDataSet.h"
#include "framework/core/Exception.h"
#include "framework/db/ClientDataSet.h"
#include "framework/db/Field.h"
#include "reports/KvRTFExport.h"
#include "zuzoridiziza/DocUtils.h"
#include "zuzoridiziza/MetaDataTree.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTreeWidget>

namespace {
QString FieldText(TDataSet* ADataSet, const char* AName)
{
    return ADataSet->FieldByName(QString::fromLatin1(AName))->AsString();
}

int FieldInt(TDataSet* ADataSet, const char* AName)
{
    return ADataSet->FieldByName(QString::fromLatin1(AName))->AsInteger();
}

bool LocateMenuCode(TKvMenuDataSet* AMenu, int ACode)
{
    for (AMenu->First(); !AMenu->Eof(); AMenu->Next())
        if (AMenu->Code() == ACode)
            return true;
    return false;
}

bool LocateButton(TDataSet* AButtons, int ACode)
{
    for (AButtons->First(); !AButtons->Eof(); AButtons->Next())
        if (FieldInt(AButtons, "Code") == ACode)
            return true;
    return false;
}

// Closes an adapter's data set when the scope ends.
struct TCloser {
    TDataSet* DataSet;
    ~TCloser()
    {
        if (DataSet)
            DataSet->Close();
    }
};

// The integer field of every record of an adapter's data set, which is closed afterwards.
QList<int> TakeCodes(TDataSet* ADataSet, const char* AField)
{
    TCloser close{ADataSet};
    QList<int> codes;
    for (ADataSet->First(); !ADataSet->Eof(); ADataSet->Next())
        codes << FieldInt(ADataSet, AField);
    return codes;
}
} // namespace

void TfrmProfileListEdit::VisitGrantedButtons(TKvMenuDataSet& AMenu, TKvIniClientDataSet& AButtons,
                                              const QList<int>& AGranted,
                                              const std::function<void(int, const QString&, bool)>& AVisit)
{
    const QString file = ParametersFile(AMenu.File());
    if (AMenu.File().isEmpty() || !QFileInfo(file).isFile())
        return;
    // The store keeps a detail grid's button under its code plus the detail base: each section
    // takes the grants of its own grid, by the code the section gives the button.
    auto visit = [&](const QString& ASectionName, bool ADetail) {
        AButtons.LoadFromFile(file, ASectionName);
        for (int stored : AGranted) {
            Check();
            bool detail = false;
            const int code = KvSectionButtonCode(stored, detail);
            if (detail != ADetail || !LocateButton(&AButtons, code))
                continue;
            const QString caption = FieldText(&AButtons, "Caption");
            if (caption == QLatin1String("-") || ButtonExcluded(caption))
                continue;
            AVisit(stored, caption, ADetail);
        }
    };
    visit(QStringLiteral("BUTTONS"), false);
    if (AMenu.RunType() == QLatin1String("MasterDetailWindow"))
        visit(QStringLiteral("BUTTONS_FOR_DETAIL"), true);
}

void TfrmProfileListEdit::WriteRolesContents(QTreeWidgetItem* ASection)
{
    WriteContents(ASection, {QStringLiteral("Перечень ролей"), QStringLiteral("Описание ролей"),
                             QStringLiteral("Перечень пользователей"), QStringLiteral("Роли пользователей"),
                             QStringLiteral("Пункты меню и функции пользователей")});
}

void TfrmProfileListEdit::WriteRoleList(QTreeWidgetItem* ASection, TDataSet* ARoles)
{
    if (!BeginSection(ASection))
        return;
    Heading(ASection->text(0));
    Bold(true);
    FontSize(9);
    Align(raCenter);
    BeginTable({TextWidth()}, {QStringLiteral("Описание")});
    Bold(false);
    Align(raLeft);
    for (ARoles->First(); !ARoles->Eof(); ARoles->Next()) {
        Row({FieldText(ARoles, "NAME")});
        Check();
    }
    FWriter->EndTable();
    WriteEmptyLines(2);
}

void TfrmProfileListEdit::WriteRoleDescriptions(QTreeWidgetItem* ASection, TDataSet* ARoles, const QString& AFilter,
                                                bool APrintImages)
{
    Q_UNUSED(AFilter);
    if (!Included(ASection))
        return;
    TKvUlvoSecurityAdapter* adapter = gUlvoApp->Security()->SecurityAdapter();
    StartSection(ASection);
    FWriter->PageBreak();
    TKvMenuDataSet menu;
    LoadMenu(&menu);
    TKvIniClientDataSet buttons;
    DefineButtonFields(&buttons, true, false);
    FontSize(12);
    Bold(true);
    Align(raCenter);
    FWriter->StrWriteLn(ASection->text(0));
    FWriter->StrWriteLn();
    const int roles = ARoles->RecordCount();
    int done = 0;
    for (ARoles->First(); !ARoles->Eof(); ARoles->Next()) {
        Check();
        Bold(true);
        FontSize(9);
        Align(raLeft);
        FWriter->StrWriteLn(FieldText(ARoles, "NAME"));
        const int role = FieldInt(ARoles, "CODE");
        const QList<int> itemCodes = TakeCodes(adapter->GetMenuItemsForRole(role), "ITEM_CODE");
        FontSize(9);
        Align(raCenter);
        BeginTwoColumnTable(QStringLiteral("Группа меню - пункт меню"), QStringLiteral("Функция"), APrintImages);
        Bold(false);
        Align(raLeft);
        for (int itemCode : itemCodes) {
            Check();
            if (!LocateMenuCode(&menu, itemCode))
                continue;
            const QList<int> granted = TakeCodes(adapter->GetButtonsForRole(role, itemCode), "BUTTON_CODE");
            const QString menuText = menu.Group() + QStringLiteral(" - ") + menu.Name();
            VisitGrantedButtons(menu, buttons, granted, [&](int, const QString& ACaption, bool ADetail) {
                Row({menuText, ADetail ? ACaption + QStringLiteral(" (детализирующий)") : ACaption});
                if (APrintImages)
                    PictureCell(2, FieldText(&buttons, "PicName"));
            });
        }
        FWriter->EndTable();
        WriteEmptyLines(2);
        Progress(++done, roles, SectionText(ASection));
        Check();
    }
    WriteEmptyLines(2);
}

void TfrmProfileListEdit::WriteUserList(QTreeWidgetItem* ASection, TDataSet* AUsers)
{
    if (!Included(ASection))
        return;
    Heading(ASection->text(0));
    FontSize(9);
    Align(raCenter);
    const int w = TextWidth();
    BeginTable({(w + 2) / 3, (w + 2) / 3, (w + 2) / 3},
               {QStringLiteral("Имя пользователя"), QStringLiteral("Включен/Выключен"), QStringLiteral("Пароль")});
    Bold(false);
    Align(raLeft);
    StartSection(ASection);
    const int users = AUsers->RecordCount();
    int done = 0;
    for (AUsers->First(); !AUsers->Eof(); AUsers->Next()) {
        // Only whether there is a password, never the password.
        Row({FieldText(AUsers, "NAME"),
             FieldInt(AUsers, "ENABLE") == 1 ? QStringLiteral("Включен") : QStringLiteral("Выключен"),
             FieldText(AUsers, "PASSWORD").isEmpty() ? QStringLiteral("Нет") : QStringLiteral("Есть")});
        Progress(++done, users, SectionText(ASection));
        Check();
    }
    FWriter->EndTable();
    WriteEmptyLines(2);
}

void TfrmProfileListEdit::WriteUserRoles(QTreeWidgetItem* ASection, TDataSet* AUsers)
{
    if (!Included(ASection))
        return;
    TKvUlvoSecurityAdapter* adapter = gUlvoApp->Security()->SecurityAdapter();
    Heading(ASection->text(0));
    FontSize(9);
    const int w = TextWidth();
    BeginTable({(w + 1) / 2, (w + 1) / 2}, {QStringLiteral("Пользователь"), QStringLiteral("Роль")});
    Bold(false);
    Align(raLeft);
    StartSection(ASection);
    const int users = AUsers->RecordCount();
    int done = 0;
    for (AUsers->First(); !AUsers->Eof(); AUsers->Next()) {
        TDataSet* roles = adapter->GetRolesForUser(FieldInt(AUsers, "CODE"));
        {
            TCloser closeRoles{roles};
            for (roles->First(); !roles->Eof(); roles->Next()) {
                Check();
                Row({FieldText(AUsers, "NAME"), FieldText(roles, "NAME")});
            }
        }
        Progress(++done, users, SectionText(ASection));
        Check();
    }
    FWriter->EndTable();
    WriteEmptyLines(2);
}

void TfrmProfileListEdit::WriteUserFunctions(QTreeWidgetItem* ASection, const QString& AFilter, bool APrintImages)
{
    Q_UNUSED(AFilter);
    if (!Included(ASection))
        return;
    TKvUlvoSecurityAdapter* adapter = gUlvoApp->Security()->SecurityAdapter();
    StartSection(ASection);
    FWriter->PageBreak();
    FontSize(12);
    Bold(true);
    Align(raCenter);
    FWriter->StrWriteLn(ASection->text(0));
    FWriter->StrWriteLn();
    TKvMenuDataSet menu;
    LoadMenu(&menu);
    TClientDataSet functions;
    functions.FieldDefs().Add(QStringLiteral("Menu_code"), ftInteger);
    functions.FieldDefs().Add(QStringLiteral("Button_code"), ftInteger);
    functions.FieldDefs().Add(QStringLiteral("Group"), ftString, 100);
    functions.FieldDefs().Add(QStringLiteral("Name"), ftString, 100);
    functions.FieldDefs().Add(QStringLiteral("Caption"), ftString, 150);
    functions.FieldDefs().Add(QStringLiteral("PicName"), ftString, 100);
    functions.CreateDataSet();
    functions.AddIndex(QStringLiteral("main_unique_index"), QStringLiteral("Menu_code;Button_code"), ixUnique);
    functions.SetIndexName(QStringLiteral("main_unique_index"));
    TKvIniClientDataSet buttons;
    DefineButtonFields(&buttons, true, false);

    TDataSet* users = adapter->GetActiveUsers();
    users->Open();
    TCloser closeUsers{users};
    QList<QPair<int, QString>> active;
    for (users->First(); !users->Eof(); users->Next())
        active.append({FieldInt(users, "CODE"), FieldText(users, "NAME")});
    int done = 0;
    for (const auto& user : active) {
        functions.EmptyDataSet();
        const QList<int> itemCodes = TakeCodes(adapter->GetMenuItems(user.first), "ITEM_CODE");
        for (int itemCode : itemCodes) {
            Check();
            const QList<int> granted = TakeCodes(adapter->GetButtons(user.first, itemCode), "CODE");
            if (!LocateMenuCode(&menu, itemCode))
                continue;
            // Every button of a master-detail window is marked, those of its master too.
            const QString prefix = menu.RunType() == QLatin1String("MasterDetailWindow")
                                       ? QStringLiteral("(Детализирующий)")
                                       : QString();
            // The button's code as the store keeps it: a detail button and a master button of the
            // same code in their sections are two rows.
            VisitGrantedButtons(menu, buttons, granted, [&](int ACode, const QString& ACaption, bool) {
                try {
                    functions.AppendRecord({menu.Code(), ACode, menu.Group(), menu.Name(), prefix + ACaption,
                                            FieldText(&buttons, "PicName")});
                } catch (const EAbort&) {
                    throw;
                } catch (const std::exception&) {
                    // The same menu item and button once: the second is dropped.
                    if (functions.State() != dsBrowse)
                        functions.Cancel();
                }
            });
        }
        // The table of the user.
        functions.SetIndexFieldNames(QStringLiteral("Group;Name"));
        FontSize(9);
        Align(raLeft);
        Bold(true);
        FWriter->StrWriteLn(user.second);
        Align(raCenter);
        if (APrintImages)
            BeginTable({PercentOfWidth(30), PercentOfWidth(30), PercentOfWidth(30), PercentOfWidth(10)},
                       {QStringLiteral("Раздел меню"), QStringLiteral("Пункт меню"), QStringLiteral("Кнопка"),
                        QStringLiteral("Картинка")});
        else
            BeginTable({PercentOfWidth(30), PercentOfWidth(30), PercentOfWidth(40)},
                       {QStringLiteral("Раздел меню"), QStringLiteral("Пункт меню"), QStringLiteral("Кнопка")});
        Align(raLeft);
        Bold(false);
        for (functions.First(); !functions.Eof(); functions.Next()) {
            Check();
            Row({FieldText(&functions, "Group"), FieldText(&functions, "Name"), FieldText(&functions, "Caption")});
            if (APrintImages)
                PictureCell(3, FieldText(&functions, "PicName"));
        }
        FWriter->EndTable();
        WriteEmptyLines(2);
        functions.SetIndexName(QStringLiteral("main_unique_index"));
        Progress(++done, active.size(), SectionText(ASection));
        Check();
    }
}

void TfrmProfileListEdit::PrintRolesDoc()
{
    if (!FCurrentProfile)
        return;
    TKvUlvoSecurityAdapter* adapter = gUlvoApp->Security()->SecurityAdapter();
    if (!adapter)
        return;
    FRolesFilter = BuildExcludeFilter(FCurrentProfile);
    FExcluded = FCurrentProfile->ExcButtons;
    QCoreApplication::processEvents();
    const TDocRun run(this, FUi.trvRoles, FCurrentProfile->RoleItems);
    TDataSet* users = adapter->GetAllUsers();
    users->Open();
    TDataSet* roles = adapter->GetAllRoles();
    roles->Open();
    TCloser closeUsers{users};
    TCloser closeRoles{roles};
    WriteTitlePage(NodeByNumber(FUi.trvRoles, 1));
    WriteRolesContents(NodeByNumber(FUi.trvRoles, 6));
    WriteRoleList(NodeByNumber(FUi.trvRoles, 7), roles);
    WriteRoleDescriptions(NodeByNumber(FUi.trvRoles, 8), roles, FRolesFilter, FCurrentProfile->PrintImages);
    WriteUserList(NodeByNumber(FUi.trvRoles, 9), users);
    WriteUserRoles(NodeByNumber(FUi.trvRoles, 10), users);
    WriteUserFunctions(NodeByNumber(FUi.trvRoles, 11), FRolesFilter, FCurrentProfile->PrintImages);
    FinishDocument(FCurrentProfile->FileRoles);
}
