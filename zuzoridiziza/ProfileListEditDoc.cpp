// The documents of the profile editor: the writing conventions, the title page and the system
// document.
#include "zuzoridiziza/ProfileListEdit.h"
#include "framework/core/Logging.h"

#include "Common/KvBitmapsBin.h"
#include "Common/KvEnvironment.h"
#include "Common/UlvoApplication.h"
#include "data/KvMenuDataSet.h"
#include "data/KvConnectionDescriptor.h"
#include "data/KvConnectionList.h"
#include "data/KvIniClientDataSet.h"
#include "data/KvMetaSource.h"
#include "foundation/KvUtils.h"
#include "framework/core/Exception.h"
#include "framework/db/Field.h"
#include "framework/platform/Library.h"
#include "framework/text/FormatSettings.h"
#include "plugins/contract/KvPluginContract.h"
#include "plugins/contract/ValueListEditor.h"
#include "reports/KvRTFExport.h"
#include "zuzoridiziza/DocUtils.h"
#include "zuzoridiziza/MetaDataTree.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

namespace {
constexpr TColor HeaderShade = 12632256;

int CeilDiv(qint64 ANumerator, qint64 ADenominator)
{
    return int((ANumerator + ADenominator - 1) / ADenominator);
}

QString FieldText(TDataSet* ADataSet, const char* AName)
{
    return ADataSet->FieldByName(QString::fromLatin1(AName))->AsString();
}
} // namespace

// ---- Conventions ----

int TfrmProfileListEdit::TextWidth() const
{
    TRTFPage& page = FWriter->Page();
    return page.PageWidth() - page.MarginLeft - page.MarginRight;
}

int TfrmProfileListEdit::PercentOfWidth(int APercent) const
{
    return CeilDiv(qint64(APercent) * TextWidth(), 100);
}

void TfrmProfileListEdit::WriteEmptyLines(int ACount)
{
    for (int i = 0; i < ACount; ++i)
        FWriter->StrWriteLn();
}

void TfrmProfileListEdit::Bold(bool AOn)
{
    if (AOn)
        FWriter->FontCurrent().Style |= fsBold;
    else
        FWriter->FontCurrent().Style &= ~TFontStyles(fsBold);
}

void TfrmProfileListEdit::FontSize(int APoints)
{
    FWriter->FontCurrent().Size = APoints;
}

void TfrmProfileListEdit::Align(int AAlign)
{
    FWriter->SetAlignCurrent(TRTFAlign(AAlign));
}

void TfrmProfileListEdit::Heading(const QString& AText)
{
    FWriter->PageBreak();
    Bold(true);
    FontSize(12);
    Align(raCenter);
    FWriter->StrWriteLn(AText);
}

void TfrmProfileListEdit::BeginTable(const QList<int>& AWidths, const QStringList& AHeaders, int ARows)
{
    FWriter->BeginTable(AWidths.size(), ARows, false, raCenter);
    for (int i = 0; i < AWidths.size(); ++i)
        FWriter->DefineColumn(i, AWidths[i]);
    for (int i = 0; i < AHeaders.size(); ++i)
        FWriter->DefineCell(i, 0, AHeaders[i], HeaderShade, nullptr, {});
}

void TfrmProfileListEdit::BeginTwoColumnTable(const QString& AFirst, const QString& ASecond, bool APictures)
{
    if (APictures)
        BeginTable({PercentOfWidth(45), PercentOfWidth(45), PercentOfWidth(10)},
                   {AFirst, ASecond, QStringLiteral("Картинка")});
    else
        BeginTable({PercentOfWidth(50), PercentOfWidth(50)}, {AFirst, ASecond});
}

void TfrmProfileListEdit::BeginDescriptionTable(const QString& AFirst, const QString& ASecond)
{
    const int w = TextWidth();
    BeginTable({CeilDiv(w, 3), CeilDiv(2 * qint64(w), 3)}, {AFirst, ASecond});
}

void TfrmProfileListEdit::Row(const QStringList& ACells)
{
    const int row = FWriter->AddRow(FWriter->TBLColsCount());
    for (int i = 0; i < ACells.size(); ++i)
        FWriter->DefineCell(i, row, ACells[i], -1, nullptr, {});
}

void TfrmProfileListEdit::PictureCell(int ACol, const QString& APicName)
{
    const TKvBitmapsBin* store = FMainForm->Pictures();
    const int index = store ? store->GetIndexByName(APicName) : -1;
    if (index < 0)
        return;
    Align(raCenter);
    const QImage picture = store->GetBitmap(index);
    FWriter->DefineCell(ACol, FWriter->TBLRowsCount() - 1, QString(), -1, &picture, {});
    Align(raLeft);
}

void TfrmProfileListEdit::Progress(int ACurrent, int AMax, const QString& AText)
{
    FMainForm->ShowDocumentProgress(ACurrent, AMax, AText);
}

void TfrmProfileListEdit::Check()
{
    FMainForm->CheckInterrupt();
}

QString TfrmProfileListEdit::SectionText(QTreeWidgetItem* ASection) const
{
    return ASection->text(0) + ProgressCountText();
}

void TfrmProfileListEdit::StartSection(QTreeWidgetItem* ASection)
{
    ++gProgressDone;
    Q_UNUSED(ASection);
}

bool TfrmProfileListEdit::BeginHeadedSection(QTreeWidgetItem* ASection)
{
    if (!Included(ASection))
        return false;
    StartSection(ASection);
    Heading(ASection->text(0));
    FWriter->StrWriteLn();
    FontSize(9);
    return true;
}

bool TfrmProfileListEdit::BeginSection(QTreeWidgetItem* ASection)
{
    if (!Included(ASection))
        return false;
    StartSection(ASection);
    Progress(50, 100, SectionText(ASection));
    Check();
    return true;
}

QString TfrmProfileListEdit::ParametersFile(const QString& AFile) const
{
    return gUlvoApp->RemotePath() + QStringLiteral("parameters/") + AFile;
}

void TfrmProfileListEdit::LoadMenu(TKvMenuDataSet* AMenu) const
{
    AMenu->LoadFromFile(gUlvoApp->RemotePath() + QStringLiteral("menu.ini"), QStringLiteral("MAIN_MENU"));
}

bool TfrmProfileListEdit::ButtonExcluded(const QString& ACaption) const
{
    return FExcluded.contains(ACaption);
}

void TfrmProfileListEdit::FinishDocument(const QString& AFileName)
{
    FWriter->SetOutPutFile(QFileInfo(AFileName).path() == QLatin1String(".")
                               ? QFileInfo(AFileName).completeBaseName()
                               : QFileInfo(AFileName).path() + QLatin1Char('/') + QFileInfo(AFileName).completeBaseName());
    FWriter->SaveRTFToFile(true, true);
}

// ---- Title page (both documents) ----

void TfrmProfileListEdit::WriteTitlePage(QTreeWidgetItem* ASection)
{
    if (!BeginSection(ASection))
        return;
    Align(raCenter);
    FontSize(30);
    Bold(true);
    if (Included(ASection->child(0))) {
        FWriter->StrWriteLn(gUlvoApp->CaptionText);
        WriteEmptyLines(3);
    }
    if (Included(ASection->child(1))) {
        const QString logo = gUlvoApp->BitmapFileName();
        if (QFileInfo(logo).isFile()) {
            QImage picture;
            KvLoadPixFromFile(logo, picture);
            if (!picture.isNull()) {
                FWriter->InsertBitmap(picture);
                WriteEmptyLines(4);
            }
        }
    }
    FontSize(14);
    if (Included(ASection->child(2))) {
        Bold(false);
        FWriter->StrWriteLn(QStringLiteral("Разработка системы ULVO: Zentrel, 2005 - 2026"));
        WriteEmptyLines(2);
    }
    FontSize(12);
    if (Included(ASection->child(3))) {
        FWriter->StrWriteLn(DateToStr(Date()));
        WriteEmptyLines(2);
    }
}

// ---- System document ----

void TfrmProfileListEdit::WriteContents(QTreeWidgetItem* ASection, const QStringList& ALines)
{
    if (!BeginSection(ASection))
        return;
    Heading(ASection->text(0));
    FWriter->StrWriteLn();
    Align(raLeft);
    FontSize(9);
    for (const QString& line : ALines)
        FWriter->StrWriteLn(line);
    WriteEmptyLines(4);
}

void TfrmProfileListEdit::WriteSystemContents(QTreeWidgetItem* ASection)
{
    WriteContents(ASection, {QStringLiteral("Общие настройки системы"), QStringLiteral("Меню"),
                             QStringLiteral("Настройки окон"), QStringLiteral("Функции (кнопки)"),
                             QStringLiteral("Подключаемые модули")});
}

void TfrmProfileListEdit::WriteCommonSettings(QTreeWidgetItem* ASection)
{
    if (!BeginSection(ASection))
        return;
    Heading(ASection->text(0));
    FWriter->StrWriteLn();
    FontSize(9);
    const int w = TextWidth();
    BeginTable({CeilDiv(w, 2), CeilDiv(w, 2)}, {QStringLiteral("Параметр"), QStringLiteral("Значение")});
    Align(raLeft);
    Bold(false);
    if (Included(ASection->child(0)))
        Row({ASection->child(0)->text(0), gUlvoApp->HelpFile()});
    if (Included(ASection->child(1)))
        Row({ASection->child(1)->text(0), gUlvoApp->RemotePath()});
    FWriter->EndTable();
    FWriter->StrWriteLn();
    const TKvConnectionList* connections = FMainForm->Connections();
    if (Included(ASection->child(2))) {
        Bold(true);
        Align(raCenter);
        FWriter->StrWriteLn(ASection->child(2)->text(0) + QStringLiteral(" (жирным выделены активные)"));
        BeginTable({CeilDiv(3 * qint64(w), 20), CeilDiv(w, 10), CeilDiv(3 * qint64(w), 20), CeilDiv(w, 5),
                    CeilDiv(2 * qint64(w), 5)},
                   {QStringLiteral("Имя"), QStringLiteral("Тип"), QStringLiteral("Логин"), QStringLiteral("Авторизация"),
                    QStringLiteral("Параметры")});
        Align(raLeft);
        Bold(false);
        for (int i = 0; i < connections->Count(); ++i) {
            const TKvConnectionDescriptor* c = connections->Descriptors(i);
            Bold(c->Active());
            Row({c->Alias(), c->ConnectionType(), c->Login(), c->AuthTypeStr(), c->Param()});
        }
        Bold(false);
        FWriter->EndTable();
        FWriter->StrWriteLn();
    }
    for (int item : {3, 4}) {
        if (!Included(ASection->child(item)))
            continue;
        Bold(true);
        Align(raCenter);
        FWriter->StrWriteLn(ASection->child(item)->text(0));
        BeginTable({CeilDiv(2 * qint64(w), 10), CeilDiv(8 * qint64(w), 10)}, {QStringLiteral("Алиас"), QStringLiteral("Скрипт")});
        Align(raLeft);
        Bold(false);
        for (int i = 0; i < connections->Count(); ++i) {
            const TKvConnectionDescriptor* c = connections->Descriptors(i);
            Row({c->Alias(), item == 3 ? c->ScriptBegin() : c->ScriptEnd()});
        }
        FWriter->EndTable();
        FWriter->StrWriteLn();
    }
    if (Included(ASection->child(5))) {
        Bold(true);
        Align(raCenter);
        FWriter->StrWriteLn(ASection->child(5)->text(0));
        BeginTable({CeilDiv(3 * qint64(w), 10), CeilDiv(7 * qint64(w), 10)},
                   {QStringLiteral("Переменная"), QStringLiteral("Описание")});
        Align(raLeft);
        Bold(false);
        Row({QStringLiteral("[USER_NAME]"), QStringLiteral("Имя пользователя")});
        Row({QStringLiteral("[HOST]"), QStringLiteral("Название компьютера")});
        FWriter->EndTable();
    }
    FWriter->StrWriteLn();
    if (Included(ASection->child(6))) {
        Bold(true);
        Align(raCenter);
        FWriter->StrWriteLn(ASection->child(6)->text(0));
        const int fifth = PercentOfWidth(20);
        BeginTable({fifth, fifth, fifth, fifth, fifth},
                   {QStringLiteral("Название"), QStringLiteral("Действие"), QStringLiteral("Имя поля"), QStringLiteral("Тип"),
                    QStringLiteral("По умолчанию")});
        Align(raLeft);
        Bold(false);
        const TKvEnvVariables& vars = FMainForm->Environment()->Variables();
        for (int i = 0; i < vars.Count(); ++i) {
            const TKvEnvVariable* v = vars.Items(i);
            Row({v->VarName, v->VarActionName, v->VarFieldName, v->VarType, v->VarDefaultValue});
        }
        FWriter->EndTable();
    }
    WriteEmptyLines(2);
}

void TfrmProfileListEdit::WriteSubmenuTable(TKvMenuDataSet* AMenu, const QString& ARunType, const QString& ACaption)
{
    Bold(true);
    Align(raLeft);
    FWriter->StrWriteLn(ACaption);
    Align(raCenter);
    const int w = TextWidth();
    BeginTable({CeilDiv(w, 3), CeilDiv(4 * qint64(w), 9), CeilDiv(2 * qint64(w), 9)},
               {QStringLiteral("Раздел меню - пункт меню"), QStringLiteral("Файл параметров"), QStringLiteral("Доступность")});
    Align(raLeft);
    Bold(false);
    for (AMenu->First(); !AMenu->Eof(); AMenu->Next()) {
        if (AMenu->RunType() != ARunType)
            continue;
        Check();
        QStringList cells = {AMenu->Group() + QStringLiteral(" - ") + AMenu->Name(),
                             QStringLiteral("\\parameters\\") + AMenu->File()};
        if (AMenu->Switches() == QLatin1String("HIDE"))
            cells << QStringLiteral("Невидим");
        else if (AMenu->Switches() == QLatin1String("DISABLE"))
            cells << QStringLiteral("Недоступен");
        Row(cells);
    }
    FWriter->EndTable();
    FWriter->StrWriteLn();
}

void TfrmProfileListEdit::WriteMenuSection(QTreeWidgetItem* ASection)
{
    if (!BeginHeadedSection(ASection))
        return;
    TKvMenuDataSet menu;
    LoadMenu(&menu);
    const int w = TextWidth();
    const int rows = menu.RecordCount();
    if (Included(ASection->child(0))) {
        BeginTable({w}, {ASection->child(0)->text(0)});
        Bold(false);
        Align(raLeft);
        QString previous;
        int n = 0;
        for (menu.First(); !menu.Eof(); menu.Next()) {
            if (n == 0 || menu.Group() != previous)
                Row({menu.Group()});
            previous = menu.Group();
            Progress(++n, rows, ASection->child(0)->text(0) + ProgressCountText());
            Check();
        }
        FWriter->EndTable();
        FWriter->StrWriteLn();
    }
    const QStringList runTypes = {QStringLiteral("GridWindow"),         QStringLiteral("CubeWindow"),
                                  QStringLiteral("ReportWindow"),       QStringLiteral("MasterDetailWindow"),
                                  QStringLiteral("PlanWindow"),         QStringLiteral("ChartWindow")};
    int total = 0;
    for (int i = 1; i <= 6; ++i)
        total += Included(ASection->child(i)) ? 1 : 0;
    int j = 0;
    for (int i = 1; i <= 6; ++i) {
        if (!Included(ASection->child(i)))
            continue;
        Progress(++j, total, QStringLiteral("Подменю по процедурам...") + ProgressCountText());
        WriteSubmenuTable(&menu, runTypes[i - 1], ASection->child(i)->text(0));
    }
    if (Included(ASection->child(7))) {
        Bold(true);
        FWriter->StrWriteLn(ASection->child(7)->text(0));
        Align(raCenter);
        BeginTable({CeilDiv(w, 3), CeilDiv(w, 3), CeilDiv(w, 3)},
                   {QStringLiteral("Раздел меню"), QStringLiteral("Пункт меню"), QStringLiteral("Процедура окна")});
        Bold(false);
        Align(raLeft);
        int n = 0;
        for (menu.First(); !menu.Eof(); menu.Next()) {
            if (menu.Name() != QLatin1String("-"))
                Row({menu.Group(), menu.Name(), menu.RunType()});
            Progress(++n, rows, ASection->child(7)->text(0) + ProgressCountText());
            Check();
        }
        FWriter->EndTable();
    }
    WriteEmptyLines(2);
}

void TfrmProfileListEdit::WriteDataSourceDescription(TKvMetaSource* ASource, const QString& AFileName,
                                                     const QString& ACaption, const QString& ASection)
{
    Bold(true);
    Align(raLeft);
    FontSize(12);
    FWriter->StrWriteLn(ACaption);
    FWriter->StrWriteLn();
    FontSize(9);
    ASource->LoadFromFile(AFileName, ASection);
    const TKvMetaData* m = ASource->MetaData();
    FWriter->StrWriteLn(QStringLiteral("Параметры источника"));
    Align(raCenter);
    const int w = TextWidth();
    BeginTable({CeilDiv(w, 2), CeilDiv(w, 2)}, {QStringLiteral("Название параметра"), QStringLiteral("Значение")});
    Align(raLeft);
    Bold(false);
    QString technology;
    switch (m->DataTechnology) {
    case dtBDE: technology = QStringLiteral("BDE"); break;
    case dtADO: technology = QStringLiteral("ADO"); break;
    case dtCDE: technology = QStringLiteral("CDE"); break;
    case dtClient: technology = QStringLiteral("ClientDataSet"); break;
    case dtCustom: technology = QStringLiteral("Custom"); break;
    case dtIBX: technology = QStringLiteral("IBX"); break;
    case dtWebService: break;
    }
    const QString dataType = m->DataType == dtTable   ? QStringLiteral("Таблица")
                             : m->DataType == dtQuery ? QStringLiteral("Запрос")
                                                      : QStringLiteral("Запрос и таблица");
    const QString filterType = m->DetailFilterType == ftFilter        ? QStringLiteral("Фильтр")
                               : m->DetailFilterType == ftQueryString ? QStringLiteral("Строка SQL-запроса")
                                                                      : QStringLiteral("Параметр SQL-запроса");
    Row({QStringLiteral("Тип доступа к данным"), technology});
    Row({QStringLiteral("Алиас для BDE"), ASource->DataBaseName()});
    // The source's own definition, not what the alias would give it.
    Row({QStringLiteral("Строка соединения для ADO"), m->ConnectionString});
    Row({QStringLiteral("Тип источника"), dataType});
    Row({QStringLiteral("Фильтр: поле в ведущей таблице"), m->DetailFieldNameFrom});
    Row({QStringLiteral("Фильтр: поле в детализирующей таблице"), m->DetailFieldNameTo});
    Row({QStringLiteral("Фильтр: тип"), filterType});
    FWriter->EndTable();
    FWriter->StrWriteLn();
    Bold(true);
    if (m->DataType == dtTable || m->DataType == dtQueryTable) {
        FWriter->StrWriteLn(QStringLiteral("Таблицы"));
        Align(raCenter);
        BeginTable({CeilDiv(w, 3), CeilDiv(w, 3), CeilDiv(w, 3)},
                   {QStringLiteral("Таблица"), QStringLiteral("Алиас таблицы"), QStringLiteral("Индекс")});
        Bold(false);
        Align(raLeft);
        for (int i = 0; i < m->MetaTables.Count(); ++i) {
            const TKvMetaTable* t = m->MetaTables[i];
            Row({t->TableName, t->GetTableAliasName(), t->TableIndexFieldName});
        }
        FWriter->EndTable();
        ASource->BuildRelations();
        if (ASource->MetaTableRelations().Count() > 0) {
            FWriter->StrWriteLn();
            Bold(true);
            FWriter->StrWriteLn(QStringLiteral("Связи между таблицами"));
            Align(raCenter);
            const int quarter = CeilDiv(w, 4);
            BeginTable({quarter, quarter, quarter, quarter},
                       {QStringLiteral("Главная\r таблица"), QStringLiteral("Поле главной\r таблицы"),
                        QStringLiteral("Детализирующая\r таблица"), QStringLiteral("Поле детализирующей\r таблицы")});
            Bold(false);
            Align(raLeft);
            for (int i = 0; i < ASource->MetaTableRelations().Count(); ++i) {
                const TKvMetaTableRelation* r = ASource->MetaTableRelations().Items(i);
                Row({r->TableName_From, r->FieldName_From, r->TableName_To, r->FieldName_To});
            }
            FWriter->EndTable();
        }
    }
    if (m->DataType == dtQuery || m->DataType == dtQueryTable) {
        FWriter->StrWriteLn(QStringLiteral("Запрос"));
        Align(raCenter);
        BeginTable({w}, {QStringLiteral("Текст запроса")}, 2);
        Align(raLeft);
        Bold(false);
        QString sql;
        for (int i = 0; i < m->SQL.Count(); ++i)
            sql += m->SQL[i] + QStringLiteral("\r\n");
        FWriter->DefineCell(0, 1, sql, -1, nullptr, {});
        FWriter->EndTable();
    }
    FWriter->StrWriteLn();
    Bold(true);
    Align(raLeft);
    FWriter->StrWriteLn(QStringLiteral("Поля"));
    const int fifth = CeilDiv(w, 5);
    Align(raCenter);
    BeginTable({fifth, fifth, fifth, fifth, fifth},
               {QStringLiteral("Поле"), QStringLiteral("Метка"), QStringLiteral("Ширина"), QStringLiteral("Порядок"),
                QStringLiteral("Свойства")});
    Bold(false);
    Align(raLeft);
    for (int i = 0; i < m->MetaFields.Count(); ++i) {
        const TKvMetaField* f = m->MetaFields[i];
        Row({f->FieldName, f->FieldCaption, f->FieldWidth, f->FieldOrder, f->FieldSwitch});
    }
    FWriter->EndTable();
    WriteEmptyLines(2);
}

void TfrmProfileListEdit::WriteWindowSettings(QTreeWidgetItem* ASection)
{
    if (!BeginHeadedSection(ASection))
        return;
    TKvMenuDataSet menu;
    LoadMenu(&menu);
    int c = 1;
    int n = 0;
    const int rows = menu.RecordCount();
    for (menu.First(); !menu.Eof(); menu.Next()) {
        const QString file = ParametersFile(menu.File());
        if (menu.Name() != QLatin1String("-") && !menu.File().isEmpty() && QFileInfo(file).isFile()) {
            const QString caption = menu.Group() + QStringLiteral(" - ") + menu.Name();
            {
                TKvMetaSource source;
                WriteDataSourceDescription(&source, file, QString::number(c) + QStringLiteral(". ") + caption,
                                           QStringLiteral("DATASOURCE"));
            }
            ++c;
            if (menu.RunType() == QLatin1String("MasterDetailWindow")) {
                TKvMetaSource source;
                WriteDataSourceDescription(&source, file,
                                           QString::number(c) + QStringLiteral(". ") + caption +
                                               QStringLiteral(" (Детализирующий)"),
                                           QStringLiteral("DELTASOURCE"));
                ++c;
            }
        }
        Progress(++n, rows, SectionText(ASection));
        Check();
    }
}

void TfrmProfileListEdit::WriteFunctions(QTreeWidgetItem* ASection, const QString& AFilter, bool APrintImages)
{
    Q_UNUSED(AFilter);
    if (!Included(ASection))
        return;
    StartSection(ASection);
    FWriter->PageBreak();
    TKvMenuDataSet menu;
    LoadMenu(&menu);
    TKvIniClientDataSet buttons;
    DefineButtonFields(&buttons, true, false);
    TKvIniClientDataSet collection;
    DefineButtonFields(&collection, false, false);
    collection.FieldDefs().Add(QStringLiteral("Menu"), ftString, 200);
    collection.SetActive(true);
    const int rows = menu.RecordCount();
    int n = 0;
    auto collect = [&](const QString& AMenuText, bool ADetail) {
        for (buttons.First(); !buttons.Eof(); buttons.Next()) {
            Check();
            const QString caption = FieldText(&buttons, "Caption");
            if (caption == QLatin1String("-") || ButtonExcluded(caption))
                continue;
            collection.AppendRecord({FieldText(&buttons, "Code").toInt(),
                                     ADetail ? QStringLiteral("(Детализирующий) ") + caption : caption,
                                     FieldText(&buttons, "PicName"), FieldText(&buttons, "HotKey"),
                                     FieldText(&buttons, "ProcName"), FieldText(&buttons, "Type"), AMenuText});
        }
    };
    for (menu.First(); !menu.Eof(); menu.Next()) {
        const QString file = ParametersFile(menu.File());
        if (!menu.File().isEmpty() && QFileInfo(file).isFile() && menu.Name() != QLatin1String("-")) {
            const QString menuText = menu.Group() + QStringLiteral(" - ") + menu.Name();
            buttons.LoadFromFile(file, QStringLiteral("BUTTONS"));
            collect(menuText, false);
            if (menu.RunType() == QLatin1String("MasterDetailWindow")) {
                buttons.LoadFromFile(file, QStringLiteral("BUTTONS_FOR_DETAIL"));
                collect(menuText, true);
            }
        }
        Progress(++n, rows, SectionText(ASection));
        Check();
    }
    Align(raCenter);
    Bold(true);
    FontSize(12);
    FWriter->StrWriteLn(ASection->text(0));
    FWriter->StrWriteLn();
    FontSize(9);
    Align(raLeft);
    const int count = collection.RecordCount();
    if (Included(ASection->child(0))) {
        collection.SetIndexFieldNames(QStringLiteral("Caption"));
        FWriter->StrWriteLn(ASection->child(0)->text(0));
        Align(raCenter);
        QStringList headers = {QStringLiteral("Название\r кнопки"), QStringLiteral("Раздел - пункт\r меню"),
                               QStringLiteral("Горячая\r клавиша"), QStringLiteral("Процедура\r кнопки")};
        if (APrintImages) {
            const int p = PercentOfWidth(23);
            BeginTable({p, p, p, p, PercentOfWidth(8)}, headers << QStringLiteral("Картинка"));
        } else {
            const int p = PercentOfWidth(25);
            BeginTable({p, p, p, p}, headers);
        }
        Align(raLeft);
        Bold(false);
        int r = 0;
        for (collection.First(); !collection.Eof(); collection.Next()) {
            Row({FieldText(&collection, "Caption"), FieldText(&collection, "Menu"), FieldText(&collection, "HotKey"),
                 FieldText(&collection, "ProcName")});
            if (APrintImages)
                PictureCell(4, FieldText(&collection, "PicName"));
            Progress(++r, count, ASection->child(0)->text(0) + ProgressCountText());
            Check();
        }
        FWriter->EndTable();
        FWriter->StrWriteLn();
    }
    if (Included(ASection->child(1))) {
        collection.SetIndexFieldNames(QStringLiteral("Menu"));
        Bold(true);
        FWriter->StrWriteLn(ASection->child(1)->text(0));
        Align(raCenter);
        BeginTwoColumnTable(QStringLiteral("Раздел - пункт меню"), QStringLiteral("Название кнопки"), APrintImages);
        Align(raLeft);
        Bold(false);
        int r = 0;
        for (collection.First(); !collection.Eof(); collection.Next()) {
            Row({FieldText(&collection, "Menu"), FieldText(&collection, "Caption")});
            if (APrintImages)
                PictureCell(2, FieldText(&collection, "PicName"));
            Progress(++r, count, ASection->child(1)->text(0) + ProgressCountText());
            Check();
        }
        FWriter->EndTable();
        FWriter->StrWriteLn();
    }
    WriteEmptyLines(2);
}

void TfrmProfileListEdit::WritePlugins(QTreeWidgetItem* ASection)
{
    if (!BeginSection(ASection))
        return;
    FWriter->PageBreak();
    const QString folder = TLibrary::LibraryFolder();
    if (!QFileInfo(folder).isDir())
        throw EKvException(QStringLiteral("Не найден каталог с подключаемыми модулями:\r\\") + folder);
    Align(raCenter);
    Bold(true);
    FontSize(12);
    FWriter->StrWriteLn(ASection->text(0));
    FWriter->StrWriteLn();
    FontSize(9);
    BeginDescriptionTable(QStringLiteral("Внешний модуль"), QStringLiteral("Описание"));
    Align(raLeft);
    Bold(false);
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.so"), QStringLiteral("*.dll")},
                                                     QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    TValueListEditor list;
    for (const QString& file : files) {
        Check();
        try {
            const TLibrary library = TLibrary::Load(file);
            if (!KvPluginLibraryFits(library.TryFunction(QStringLiteral("KvPluginInterface"))))
                continue;
            auto info = reinterpret_cast<TProceduresInfoProc>(library.TryFunction(QStringLiteral("ProceduresInfo")));
            if (!info)
                continue;
            list.ClearRows();
            info(&list);
            QString description;
            for (int i = 0; i < list.DataRowCount(); ++i)
                description += QStringLiteral("\r") + list.ValueAt(i);
            Row({QStringLiteral("dll\\") + file, description});
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            qCWarning(lcKvDocs, "Library %s skipped: %s", qPrintable(file), e.what());
        }
    }
    FWriter->EndTable();
    WriteEmptyLines(2);
}

void TfrmProfileListEdit::WriteMenuDescriptions(QTreeWidgetItem* ASection)
{
    if (!BeginHeadedSection(ASection))
        return;
    TKvMenuDataSet menu;
    LoadMenu(&menu);
    BeginDescriptionTable(QStringLiteral("Пункт меню"), QStringLiteral("Описание"));
    Bold(false);
    Align(raLeft);
    const int rows = menu.RecordCount();
    int n = 0;
    for (menu.First(); !menu.Eof(); menu.Next()) {
        if (!menu.Description().trimmed().isEmpty())
            Row({menu.Group() + QStringLiteral(" - ") + menu.Name(), menu.Description()});
        Progress(++n, rows, SectionText(ASection));
        Check();
    }
    FWriter->EndTable();
}

void TfrmProfileListEdit::WriteButtonDescriptions(QTreeWidgetItem* ASection)
{
    if (!BeginHeadedSection(ASection))
        return;
    TKvMenuDataSet menu;
    LoadMenu(&menu);
    TKvIniClientDataSet buttons;
    DefineButtonFields(&buttons, true, true);
    BeginDescriptionTable(QStringLiteral("Кнопка"), QStringLiteral("Описание"));
    Bold(false);
    Align(raLeft);
    const int rows = menu.RecordCount();
    int n = 0;
    for (menu.First(); !menu.Eof(); menu.Next()) {
        const QString file = ParametersFile(menu.File());
        if (!menu.File().isEmpty() && QFileInfo(file).isFile()) {
            buttons.LoadFromFile(file, QStringLiteral("BUTTONS"));
            for (buttons.First(); !buttons.Eof(); buttons.Next()) {
                const QString description = FieldText(&buttons, "Description");
                if (!description.trimmed().isEmpty())
                    Row({menu.Group() + QStringLiteral(" - ") + menu.Name() + QStringLiteral(" - ") +
                             FieldText(&buttons, "Caption"),
                         description});
                Check();
            }
        }
        Progress(++n, rows, SectionText(ASection));
    }
    FWriter->EndTable();
}

TfrmProfileListEdit::TDocRun::TDocRun(TfrmProfileListEdit* AForm, QTreeWidget* ATree, const QStringList& AStates)
    : Form(AForm), Writer(std::make_unique<TKvRTFExport>(AForm))
{
    Form->FWriter = Writer.get();
    TRTFPage& page = Writer->Page();
    page.MarginLeft = Form->FCurrentProfile->MarginLeft;
    page.MarginRight = Form->FCurrentProfile->MarginRight;
    page.MarginTop = Form->FCurrentProfile->MarginTop;
    page.MarginBottom = Form->FCurrentProfile->MarginBottom;
    Form->ShowTreeStates(ATree, AStates);
    QTreeWidgetItem* root = ATree->topLevelItem(0);
    gProgressDone = 0;
    gProgressTotal = 0;
    for (int i = 0; i < root->childCount(); ++i)
        gProgressTotal += Form->Included(root->child(i)) ? 1 : 0;
}

TfrmProfileListEdit::TDocRun::~TDocRun()
{
    Form->FWriter = nullptr;
}

void TfrmProfileListEdit::PrintSystemDoc()
{
    if (!FCurrentProfile)
        return;
    FSystemFilter = BuildExcludeFilter(FCurrentProfile);
    FExcluded = FCurrentProfile->ExcButtons;
    const TDocRun run(this, FUi.trvSystem, FCurrentProfile->SysItems);
    WriteTitlePage(NodeByNumber(FUi.trvSystem, 1));
    WriteSystemContents(NodeByNumber(FUi.trvSystem, 6));
    WriteCommonSettings(NodeByNumber(FUi.trvSystem, 7));
    WriteMenuSection(NodeByNumber(FUi.trvSystem, 15));
    WriteWindowSettings(NodeByNumber(FUi.trvSystem, 24));
    WriteFunctions(NodeByNumber(FUi.trvSystem, 25), FSystemFilter, FCurrentProfile->PrintImages);
    WritePlugins(NodeByNumber(FUi.trvSystem, 28));
    WriteMenuDescriptions(NodeByNumber(FUi.trvSystem, 29));
    WriteButtonDescriptions(NodeByNumber(FUi.trvSystem, 30));
    FinishDocument(FCurrentProfile->FileSystem);
}
