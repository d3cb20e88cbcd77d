#include "reports/export/KvExportWizard.h"
#include "reports/KvOpenDocument.h"

#include "foundation/controls/KvCp1251Field.h"
#include "foundation/search/TsMessage.h"
#include "framework/text/Cp1251.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/core/Exception.h"
#include "framework/core/LongOperation.h"
#include "framework/db/DataSet.h"
#include "framework/db/DatabaseError.h"
#include "framework/db/LostConnection.h"
#include "framework/db/sql/SqlMessages.h"
#include "framework/platform/Paths.h"
#include "framework/platform/SystemInfo.h"
#include "framework/platform/Shell.h"
#include "framework/platform/SystemErrors.h"
#include "framework/ui/DBGridModel.h"
#include "framework/ui/WindowTitle.h"
#include "reports/export/KvExportRun.h"

#include <QButtonGroup>
#include <cerrno>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QIcon>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kvexport {
const QString Caption = QStringLiteral("Мастер экспорта");
const QString AskAbort = QStringLiteral("Прервать экспорт данных?");
const QString ErrExecute = QStringLiteral("Ошибка экспорта данных");
const QString ErrNotSave = QStringLiteral("Возможно файл открыт или занят другим приложением, либо не существует папка "
                                          "куда должен сохраниться файл.");
const QString StepFromSteps = QStringLiteral(" (Шаг %1 из %2) ");
const QString StatusFormat = QStringLiteral("Экспорт данных в формат %1");

QString FormatName(TKvExportFormat AFormat)
{
    static const char* const names[KvExportFormatCount] = {"Excel", "Word", "HTML", "XML", "DBase", "ASCII", "SQL",
                                                           "Clipboard", "Word 2007", "Excel 2007", "ODT", "ODS", "PDF"};
    return QString::fromLatin1(names[AFormat]);
}

QString FormatDescription(TKvExportFormat AFormat)
{
    static const QString desc[KvExportFormatCount] = {
        QStringLiteral("Microsoft Excel 95/98/2000/XP/2003"),
        QStringLiteral("Microsoft Word 95/98/2000/XP/2003"),
        QStringLiteral("Internet Exporer, Opera, Mozilla Firefox, Chrome"),
        QStringLiteral("Расширяемый язык разметки"),
        QStringLiteral("Плоские таблицы DBase III+"),
        QStringLiteral("Текстовые файлы с разделителями"),
        QStringLiteral("Скрипт для выполнения на SQL серверах"),
        QStringLiteral("Стандартный буфер обмена Windows"),
        QStringLiteral("Microsoft Word 2007"),
        QStringLiteral("Microsoft Excel 2007"),
        QStringLiteral("OpenDocument Text"),
        QStringLiteral("OpenDocument Spreadsheet"),
        QStringLiteral("Portable Document Format"),
    };
    return desc[AFormat];
}
} // namespace kvexport

using namespace kvexport;

namespace {

const QString kTestString = QStringLiteral("AaBb АаБб");
const QString kAllFiles = QStringLiteral("Все файлы (*.*)");

// The settings key prefix of a format's options page ("" for none).
QString Prefix(TKvExportFormat f)
{
    switch (f) {
    case xfExcel: return QStringLiteral("Excel");
    case xfExcel2007: return QStringLiteral("Excel2007");
    case xfODS: return QStringLiteral("ODS");
    case xfWord: return QStringLiteral("RTF");
    case xfWord2007: return QStringLiteral("MSWord2007");
    case xfODT: return QStringLiteral("ODT");
    case xfPDF: return QStringLiteral("PDF");
    case xfHTML: return QStringLiteral("HTML");
    case xfASCII: return QStringLiteral("ASCII");
    case xfSQL: return QStringLiteral("SQL");
    default: return QString();
    }
}

bool HasFonts(TKvExportFormat f)
{
    return f == xfExcel || f == xfExcel2007 || f == xfODS || f == xfWord || f == xfWord2007 || f == xfODT || f == xfPDF;
}

bool IsSpreadsheet(TKvExportFormat f) { return f == xfExcel || f == xfExcel2007 || f == xfODS; }

// The formats in the save order of the settings.
const TKvExportFormat kFontFormats[] = {xfExcel, xfExcel2007, xfODS, xfWord, xfWord2007, xfODT, xfPDF};

// Memo text in the store: each line followed by CR LF, written on one ini line with "\" escapes.
QString EscapeLines(const QStringList& lines)
{
    QString text;
    for (const QString& l : lines)
        text += l + QStringLiteral("\r\n");
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\r'))
            out += QStringLiteral("\\r");
        else if (c == QLatin1Char('\n'))
            out += QStringLiteral("\\n");
        else
            out += c;
    }
    return out;
}

QStringList UnescapeLines(const QString& stored)
{
    QString text;
    for (int i = 0; i < stored.size(); ++i) {
        const QChar c = stored[i];
        if (c == QLatin1Char('\\') && i + 1 < stored.size()) {
            const QChar n = stored[++i];
            text += n == QLatin1Char('r') ? QChar(QLatin1Char('\r')) : n == QLatin1Char('n') ? QChar(QLatin1Char('\n')) : n;
        } else {
            text += c;
        }
    }
    text.remove(QLatin1Char('\r'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

QStringList MemoLines(const QPlainTextEdit* memo)
{
    const QString t = memo->toPlainText();
    return t.isEmpty() ? QStringList() : t.split(QLatin1Char('\n'));
}

// A small picture of the format list: the icon theme's picture of the format's files, else a
// coloured tile with the format's letters.
QIcon FormatIcon(TKvExportFormat f)
{
    static const char* const themed[KvExportFormatCount] = {
        "application-vnd.ms-excel", "application-msword", "text-html", "text-xml",
        "application-vnd.oasis.opendocument.database", "text-plain", "application-sql", "edit-paste",
        "application-vnd.openxmlformats-officedocument.wordprocessingml.document",
        "application-vnd.openxmlformats-officedocument.spreadsheetml.sheet", "application-vnd.oasis.opendocument.text",
        "application-vnd.oasis.opendocument.spreadsheet", "application-pdf"};
    const QIcon theme = QIcon::fromTheme(QString::fromLatin1(themed[f]));
    if (!theme.isNull())
        return theme;
    struct P { const char* text; QRgb color; };
    static const P pics[KvExportFormatCount] = {
        {"X", 0x1D6F42}, {"W", 0x2B579A}, {"<>", 0xE44D26}, {"{}", 0x8E44AD}, {"DB", 0x7F8C8D}, {"A", 0x34495E},
        {"S", 0xD35400}, {"C", 0x16A085}, {"W", 0x2B579A}, {"X", 0x1D6F42}, {"T", 0x2980B9}, {"S", 0x27AE60},
        {"P", 0xC0392B}};
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(pics[f].color));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = p.font();
    font.setPixelSize(strlen(pics[f].text) > 1 ? 8 : 11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromLatin1(pics[f].text));
    return QIcon(pm);
}

// Double clicks on a font's edit or sample open the font dialog.
class TDoubleClickFilter : public QObject {
public:
    TDoubleClickFilter(QObject* parent, std::function<void()> fn) : QObject(parent), FFn(std::move(fn)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            KvGuard([this] { FFn(); });
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> FFn;
};

// Connects a signal to a functor that ignores the signal's arguments; nothing escapes into Qt.
template <typename Sender, typename Signal, typename F>
void Connect0(const Sender* sender, Signal signal, const QObject* context, F f)
{
    QObject::connect(sender, signal, context, [f]() mutable { KvGuard([&] { f(); }); });
}

} // namespace

// ---- TfrmKvDataExport ----

TfrmKvDataExport::TfrmKvDataExport(TKvExportWizard* AWizard) : QDialog(nullptr), FExportWizard(AWizard)
{
    setObjectName(QStringLiteral("frmKvDataExport"));
    setWindowTitle(Caption);
    setModal(true);
    for (int i = 0; i < KvExportFormatCount; ++i)
        FOptions[i] = KvDefaultExportOptions(TKvExportFormat(i));
    FTsRegistry.PackageName = QStringLiteral("Common");
    FTsRegistry.AppName = QStringLiteral("Export");

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    FUi.pcMain = new QStackedWidget(this);
    FUi.pcMain->setObjectName(QStringLiteral("pcMain"));
    root->addWidget(FUi.pcMain, 1);

    FUi.pcMain->addWidget(BuildFormatPage());
    FUi.pcMain->addWidget(BuildFieldsPage());
    FPageOf.fill(-1);
    auto add = [this](TKvExportFormat f, QWidget* page) { FPageOf[f] = FUi.pcMain->addWidget(page); };
    add(xfExcel, PageFrame(QStringLiteral("Экспорт в MS Excel"),
                           QStringLiteral("Настройка параметров экспорта в файл формата Microsoft Excel (xls)"),
                           BuildOptionsPage(xfExcel, true)));
    add(xfWord, PageFrame(QStringLiteral("Экспорт в MS Word"),
                          QStringLiteral("Настройка параметров экспорта в RTF файл. Для чтения rtf-файла воспользуйтесь "
                                         "Microsoft Word либо WordPad"),
                          BuildOptionsPage(xfWord, true)));
    add(xfHTML, PageFrame(QStringLiteral("Экспорт в HTML"),
                          QStringLiteral("Настройка параметров экспорта в HTML файл. Для чтения htm-файла воспользуйтесь "
                                         "любым другим веб браузером"),
                          BuildHtmlPage()));
    add(xfASCII, PageFrame(QStringLiteral("Экспорт в текстовой формат"),
                           QStringLiteral("Настройка параметров экспорта в текстовой файл с разделителями"), BuildTextPage()));
    add(xfSQL, PageFrame(QStringLiteral("Экспорт в SQL"),
                         QStringLiteral("Настройка параметров экспорта в текстовой файл, содержащий скрипт для SQL сервера"),
                         BuildSqlPage()));
    add(xfWord2007, PageFrame(QStringLiteral("Экспорт в MS Word 2007"), QStringLiteral("настройка параметров экспорта в MS Word 2007"),
                              BuildOptionsPage(xfWord2007, true)));
    add(xfExcel2007, PageFrame(QStringLiteral("Экспорт в MS Excel 2007"),
                               QStringLiteral("Настройка параметров экспорта в MS Excel 2007"), BuildOptionsPage(xfExcel2007, true)));
    add(xfODT, PageFrame(QStringLiteral("Экспорт в OpenDocument Text"), QString(), BuildOptionsPage(xfODT, true)));
    add(xfODS, PageFrame(QStringLiteral("Экспорт в OpenDocument Spreadsheet"),
                         QStringLiteral("Настройка параметров экспорта в OpenDocument Spreadsheet"), BuildOptionsPage(xfODS, true)));
    add(xfPDF, PageFrame(QStringLiteral("Экспорт в PDF"), QStringLiteral("Настройка параметров экспорта в PDF"),
                         BuildOptionsPage(xfPDF, true)));

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    root->addWidget(line);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    FUi.btnBack = new QPushButton(QStringLiteral("< Назад"), this);
    FUi.btnNext = new QPushButton(QStringLiteral("Вперед >"), this);
    FUi.btnFinish = new QPushButton(QStringLiteral("Готово"), this);
    FUi.btnCancel = new QPushButton(QStringLiteral("Отмена"), this);
    FUi.btnBack->setObjectName(QStringLiteral("btnBack"));
    FUi.btnNext->setObjectName(QStringLiteral("btnNext"));
    FUi.btnFinish->setObjectName(QStringLiteral("btnFinish"));
    FUi.btnCancel->setObjectName(QStringLiteral("btnCancel"));
    FUi.btnNext->setDefault(true);
    for (QPushButton* b : {FUi.btnBack, FUi.btnNext, FUi.btnFinish, FUi.btnCancel}) {
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    buttons->insertSpacing(3, 12);
    root->addLayout(buttons);

    Connect0(FUi.btnBack, &QPushButton::clicked, this, [this] { Back(); });
    Connect0(FUi.btnNext, &QPushButton::clicked, this, [this] { Next(); });
    Connect0(FUi.btnFinish, &QPushButton::clicked, this, [this] { RunExport(); });
    Connect0(FUi.btnCancel, &QPushButton::clicked, this, [this] { CancelClicked(); });

    resize(525 + 16, 373 + 16);
}

TfrmKvDataExport::~TfrmKvDataExport() = default;

QWidget* TfrmKvDataExport::PageFrame(const QString& ATitle, const QString& AHint, QWidget* ABody)
{
    auto* page = new QWidget;
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(4, 4, 4, 4);
    auto* title = new QLabel(ATitle, page);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    title->setFont(f);
    title->setObjectName(QStringLiteral("lblTitle"));
    l->addWidget(title);
    if (!AHint.isEmpty()) {
        auto* hint = new QLabel(AHint, page);
        hint->setWordWrap(true);
        hint->setObjectName(QStringLiteral("lblHint"));
        l->addWidget(hint);
    }
    l->addWidget(ABody, 1);
    return page;
}

QWidget* TfrmKvDataExport::BuildFormatPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsFormat"));
    auto* l = new QVBoxLayout(page);
    l->setContentsMargins(4, 4, 4, 4);
    auto* title = new QLabel(Caption, page);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() + 2);
    title->setFont(f);
    l->addWidget(title);
    auto* intro = new QLabel(QStringLiteral("Мастер позволяет экспортировать данные из таблицы в 11 наиболее популярных "
                                            "форматов. При экспорта можно выбрать поля и настроить другие опции."),
                             page);
    intro->setWordWrap(true);
    l->addWidget(intro);
    FUi.lvwFormat = new QTreeWidget(page);
    FUi.lvwFormat->setObjectName(QStringLiteral("lvwFormat"));
    FUi.lvwFormat->setHeaderLabels({QStringLiteral("Формат"), QStringLiteral("Описание")});
    FUi.lvwFormat->setRootIsDecorated(false);
    FUi.lvwFormat->setAllColumnsShowFocus(true);
    for (int i = 0; i < KvExportFormatCount; ++i) {
        auto* item =
            new QTreeWidgetItem(FUi.lvwFormat, {FormatName(TKvExportFormat(i)), FormatDescription(TKvExportFormat(i))});
        item->setIcon(0, FormatIcon(TKvExportFormat(i)));
    }
    FUi.lvwFormat->header()->resizeSection(0, 110);
    l->addWidget(FUi.lvwFormat, 1);
    Connect0(FUi.lvwFormat, &QTreeWidget::currentItemChanged, this, [this] {
        if (FUi.lvwFormat->currentItem())
            FormatChanged();
    });
    Connect0(FUi.lvwFormat, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (FUi.btnNext->isEnabled())
            Next();
    });
    auto* fileRow = new QHBoxLayout;
    FUi.lblFileName = new QLabel(QStringLiteral("Имя файла"), page);
    FUi.lblFileName->setObjectName(QStringLiteral("lblFileName"));
    FUi.edtFileName = new QLineEdit(page);
    FUi.edtFileName->setObjectName(QStringLiteral("edtFileName"));
    FUi.edtFileName->setReadOnly(true);
    FUi.btnFileName = new QPushButton(QStringLiteral("..."), page);
    FUi.btnFileName->setObjectName(QStringLiteral("btnFileName"));
    FUi.btnFileName->setFixedWidth(28);
    fileRow->addWidget(FUi.lblFileName);
    fileRow->addWidget(FUi.edtFileName, 1);
    fileRow->addWidget(FUi.btnFileName);
    l->addLayout(fileRow);
    FUi.chkRunViewer = new QCheckBox(QStringLiteral("Открыть файл после создания"), page);
    FUi.chkRunViewer->setObjectName(QStringLiteral("chkRunViewer"));
    l->addWidget(FUi.chkRunViewer);
    Connect0(FUi.btnFileName, &QPushButton::clicked, this, [this] { ChooseFileName(); });
    FUi.edtFileName->installEventFilter(new TDoubleClickFilter(FUi.edtFileName, [this] {
        if (FUi.btnFileName->isEnabled())
            ChooseFileName();
    }));
    Connect0(FUi.edtFileName, &QLineEdit::textChanged, this, [this] { FileNameChanged(); });
    Connect0(FUi.chkRunViewer, &QCheckBox::clicked, this, [this] { UpdateCaption(); });
    return page;
}

QWidget* TfrmKvDataExport::BuildFieldsPage()
{
    auto* body = new QWidget;
    auto* l = new QHBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    FUi.lvwFields = new QTreeWidget(body);
    FUi.lvwFields->setObjectName(QStringLiteral("lvwFields"));
    FUi.lvwFields->setHeaderLabels({QStringLiteral("Метка"), QStringLiteral("Поле")});
    FUi.lvwFields->setRootIsDecorated(false);
    FUi.lvwFields->header()->resizeSection(0, 200);
    l->addWidget(FUi.lvwFields, 1);
    auto* side = new QVBoxLayout;
    FUi.btnSelectAll = new QPushButton(QStringLiteral("Выбрать все"), body);
    FUi.btnSelectAll->setObjectName(QStringLiteral("btnSelectAll"));
    FUi.btnUnselectAll = new QPushButton(QStringLiteral("Снять отметку со всех"), body);
    FUi.btnUnselectAll->setObjectName(QStringLiteral("btnUnselectAll"));
    side->addWidget(FUi.btnSelectAll);
    side->addWidget(FUi.btnUnselectAll);
    side->addStretch(1);
    l->addLayout(side);
    auto tickAll = [this](Qt::CheckState s) {
        for (int i = 0; i < FUi.lvwFields->topLevelItemCount(); ++i)
            FUi.lvwFields->topLevelItem(i)->setCheckState(0, s);
    };
    Connect0(FUi.btnSelectAll, &QPushButton::clicked, this, [tickAll] { tickAll(Qt::Checked); });
    Connect0(FUi.btnUnselectAll, &QPushButton::clicked, this, [tickAll] { tickAll(Qt::Unchecked); });
    QWidget* page = PageFrame(QStringLiteral("Выберите поля"),
                              QStringLiteral("Отметьте поля из списка, которые необходимо экспортировать"), body);
    page->setObjectName(QStringLiteral("tsFields"));
    return page;
}

void TfrmKvDataExport::BuildFontBox(TKvExportFormat AFormat, bool AHeader, QWidget* AParent, QGridLayout* ALayout,
                                    int ARow)
{
    TKvFontBox& box = AHeader ? FHeaderFont[AFormat] : FDataFont[AFormat];
    const QString name = Prefix(AFormat) + (AHeader ? QStringLiteral("HeaderFont") : QStringLiteral("DataFont"));
    auto* label = new QLabel(AHeader ? QStringLiteral("Заголовок") : QStringLiteral("Подвал"), AParent);
    box.Edit = new QLineEdit(AParent);
    box.Edit->setReadOnly(true);
    box.Edit->setObjectName(QStringLiteral("edt") + name);
    box.Sample = new QLabel(kTestString, AParent);
    box.Sample->setObjectName(QStringLiteral("pnl") + name);
    box.Sample->setFrameShape(QFrame::StyledPanel);
    box.Sample->setAlignment(Qt::AlignCenter);
    box.Sample->setMinimumSize(110, 28);
    box.Button = new QPushButton(QStringLiteral("..."), AParent);
    box.Button->setObjectName(QStringLiteral("btn") + name);
    box.Button->setFixedWidth(28);
    ALayout->addWidget(label, ARow, 0);
    ALayout->addWidget(box.Edit, ARow, 1);
    ALayout->addWidget(box.Button, ARow, 2);
    ALayout->addWidget(box.Sample, ARow, 3);
    auto open = [this, AFormat, AHeader] { ChooseFont(AFormat, AHeader); };
    Connect0(box.Button, &QPushButton::clicked, this, open);
    box.Edit->installEventFilter(new TDoubleClickFilter(box.Edit, open));
    box.Sample->installEventFilter(new TDoubleClickFilter(box.Sample, open));
}

QWidget* TfrmKvDataExport::BuildOptionsPage(TKvExportFormat AFormat, bool AFonts)
{
    auto* body = new QWidget;
    auto* g = new QGridLayout(body);
    g->setContentsMargins(0, 0, 0, 0);
    const QString p = Prefix(AFormat);
    auto* lh = new QLabel(QStringLiteral("Заголовок"), body);
    auto* lf = new QLabel(QStringLiteral("Подвал"), body);
    FHeaderMemo[AFormat] = new QPlainTextEdit(body);
    FHeaderMemo[AFormat]->setObjectName(QStringLiteral("mem") + p + QStringLiteral("Header"));
    FFooterMemo[AFormat] = new QPlainTextEdit(body);
    FFooterMemo[AFormat]->setObjectName(QStringLiteral("mem") + p + QStringLiteral("Footer"));
    g->addWidget(lh, 0, 0);
    g->addWidget(lf, 0, 2, 1, 2);
    g->addWidget(FHeaderMemo[AFormat], 1, 0, 1, 2);
    g->addWidget(FFooterMemo[AFormat], 1, 2, 1, 2);
    KvConnect(FHeaderMemo[AFormat], &QPlainTextEdit::textChanged, this,
              [this, AFormat] { FOptions[AFormat].HeaderLines = MemoLines(FHeaderMemo[AFormat]); });
    KvConnect(FFooterMemo[AFormat], &QPlainTextEdit::textChanged, this,
              [this, AFormat] { FOptions[AFormat].FooterLines = MemoLines(FFooterMemo[AFormat]); });
    if (AFonts) {
        auto* fonts = new QWidget(body);
        auto* fg = new QGridLayout(fonts);
        fg->setContentsMargins(0, 0, 0, 0);
        BuildFontBox(AFormat, true, fonts, fg, 0);
        BuildFontBox(AFormat, false, fonts, fg, 1);
        fg->setColumnStretch(1, 1);
        g->addWidget(fonts, 2, 0, 1, 4);
    }
    g->setRowStretch(1, 1);
    return body;
}

QWidget* TfrmKvDataExport::BuildHtmlPage()
{
    QWidget* body = BuildOptionsPage(xfHTML, false);
    auto* g = static_cast<QGridLayout*>(body->layout());
    auto* box = new QGroupBox(QStringLiteral("Схема"), body);
    auto* bg = new QGridLayout(box);
    FUi.cbxHTMLTemplate = new QComboBox(box);
    FUi.cbxHTMLTemplate->setObjectName(QStringLiteral("cbxHTMLTemplate"));
    FUi.cbxHTMLTemplate->addItems(KvHtmlSchemeNames());
    bg->addWidget(FUi.cbxHTMLTemplate, 0, 0, 1, 3);
    auto panel = [box](const QString& text, const char* name) {
        auto* l = new QLabel(text, box);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        l->setMinimumHeight(22);
        return l;
    };
    FUi.pnlHTMLHead = panel(QStringLiteral("Заголовок таблицы"), "pnlHTMLHead");
    FUi.pnlHTMLRow1 = panel(QStringLiteral("Строка 1"), "pnlHTMLRow1");
    FUi.pnlHTMLRow2 = panel(QStringLiteral("Строка 2"), "pnlHTMLRow2");
    bg->addWidget(FUi.pnlHTMLHead, 1, 0);
    bg->addWidget(FUi.pnlHTMLRow1, 1, 1);
    bg->addWidget(FUi.pnlHTMLRow2, 1, 2);
    auto* pagesRow = new QHBoxLayout;
    pagesRow->addWidget(new QLabel(QStringLiteral("Перенести"), box));
    FUi.spnHTMLMaxRecords = new QSpinBox(box);
    FUi.spnHTMLMaxRecords->setObjectName(QStringLiteral("spnHTMLMaxRecords"));
    FUi.spnHTMLMaxRecords->setRange(0, 100000);
    pagesRow->addWidget(FUi.spnHTMLMaxRecords);
    pagesRow->addWidget(new QLabel(QStringLiteral("записей"), box));
    pagesRow->addStretch(1);
    bg->addLayout(pagesRow, 2, 0, 1, 3);
    g->addWidget(box, 2, 0, 1, 4);
    KvConnect(FUi.cbxHTMLTemplate, qOverload<int>(&QComboBox::currentIndexChanged), this,
              [this](int i) { HtmlTemplateChanged(i); });
    KvConnect(FUi.spnHTMLMaxRecords, qOverload<int>(&QSpinBox::valueChanged), this,
              [this](int v) { FOptions[xfHTML].HtmlMaxRecords = v; });
    return body;
}

QWidget* TfrmKvDataExport::BuildTextPage()
{
    QWidget* body = BuildOptionsPage(xfASCII, false);
    auto* g = static_cast<QGridLayout*>(body->layout());
    auto* typeBox = new QGroupBox(QStringLiteral("Формат данных"), body);
    auto* tl = new QVBoxLayout(typeBox);
    FUi.cbxASCIIType = new QComboBox(typeBox);
    FUi.cbxASCIIType->setObjectName(QStringLiteral("cbxASCIIType"));
    FUi.cbxASCIIType->addItems(
        {QStringLiteral("CSV"), QStringLiteral("DIF"), QStringLiteral("SYLK"), QStringLiteral("Txt")});
    tl->addWidget(FUi.cbxASCIIType);
    tl->addStretch(1);
    auto* sepBox = new QGroupBox(QStringLiteral("Разделитель"), body);
    auto* sl = new QGridLayout(sepBox);
    const QStringList names{QStringLiteral("Табуляция"), QStringLiteral("Точка с запятой"), QStringLiteral("Пробел"),
                            QStringLiteral("Запятая"), QStringLiteral("Точка"), QStringLiteral("Другой")};
    auto* group = new QButtonGroup(sepBox);
    for (int i = 0; i < 6; ++i) {
        FUi.rbSeparator[i] = new QRadioButton(names[i], sepBox);
        FUi.rbSeparator[i]->setObjectName(QStringLiteral("rbSeparator%1").arg(i));
        group->addButton(FUi.rbSeparator[i], i);
        sl->addWidget(FUi.rbSeparator[i], i % 3, i / 3);
        KvConnect(FUi.rbSeparator[i], &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                SeparatorChanged();
        });
    }
    FUi.edtOtherSeparator = new QLineEdit(QStringLiteral("/"), sepBox);
    FUi.edtOtherSeparator->setObjectName(QStringLiteral("edtOtherSeparator"));
    FUi.edtOtherSeparator->setMaxLength(1);
    FUi.edtOtherSeparator->setFixedWidth(28);
    FUi.edtOtherSeparator->setEnabled(false);
    sl->addWidget(FUi.edtOtherSeparator, 2, 2);
    auto* row = new QHBoxLayout;
    row->addWidget(typeBox);
    row->addWidget(sepBox, 1);
    g->addLayout(row, 2, 0, 1, 4);
    KvConnect(FUi.cbxASCIIType, qOverload<int>(&QComboBox::currentIndexChanged), this,
              [this](int i) { AsciiTypeChanged(i); });
    Connect0(FUi.edtOtherSeparator, &QLineEdit::textChanged, this, [this] {
        if (FUi.rbSeparator[5]->isChecked())
            SeparatorChanged();
    });
    return body;
}

QWidget* TfrmKvDataExport::BuildSqlPage()
{
    QWidget* body = BuildOptionsPage(xfSQL, false);
    auto* g = static_cast<QGridLayout*>(body->layout());
    auto* box = new QWidget(body);
    auto* bl = new QGridLayout(box);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(new QLabel(QStringLiteral("Таблица"), box), 0, 0);
    FUi.edtSQLTableName = new QLineEdit(box);
    FUi.edtSQLTableName->setObjectName(QStringLiteral("edtSQLTableName"));
    bl->addWidget(FUi.edtSQLTableName, 0, 1);
    FUi.chkSQLCreateTable = new QCheckBox(QStringLiteral("Создать таблицу"), box);
    FUi.chkSQLCreateTable->setObjectName(QStringLiteral("chkSQLCreateTable"));
    bl->addWidget(FUi.chkSQLCreateTable, 1, 1);
    auto* commit = new QGroupBox(QStringLiteral("Фиксация"), box);
    auto* cl = new QGridLayout(commit);
    cl->addWidget(new QLabel(QStringLiteral("Команда"), commit), 0, 0);
    FUi.edtSQLCommitStatement = new QLineEdit(commit);
    FUi.edtSQLCommitStatement->setObjectName(QStringLiteral("edtSQLCommitStatement"));
    cl->addWidget(FUi.edtSQLCommitStatement, 0, 1, 1, 2);
    cl->addWidget(new QLabel(QStringLiteral("После переноса"), commit), 1, 0);
    FUi.spnSQLCommitRecCount = new QSpinBox(commit);
    FUi.spnSQLCommitRecCount->setObjectName(QStringLiteral("spnSQLCommitRecCount"));
    FUi.spnSQLCommitRecCount->setRange(0, 100000);
    cl->addWidget(FUi.spnSQLCommitRecCount, 1, 1);
    cl->addWidget(new QLabel(QStringLiteral("записей"), commit), 1, 2);
    bl->addWidget(commit, 0, 2, 2, 1);
    bl->setColumnStretch(1, 1);
    g->addWidget(box, 2, 0, 1, 4);
    KvConnect(FUi.edtSQLTableName, &QLineEdit::textChanged, this,
              [this](const QString& t) { FOptions[xfSQL].SqlTableName = t; });
    KvConnect(FUi.chkSQLCreateTable, &QCheckBox::toggled, this,
              [this](bool on) { FOptions[xfSQL].SqlCreateTable = on; });
    KvConnect(FUi.edtSQLCommitStatement, &QLineEdit::textChanged, this,
              [this](const QString& t) { FOptions[xfSQL].SqlCommitStatement = t; });
    KvConnect(FUi.spnSQLCommitRecCount, qOverload<int>(&QSpinBox::valueChanged), this,
              [this](int v) { FOptions[xfSQL].SqlCommitRecCount = v; });
    return body;
}

// ---- Fonts ----

void TfrmKvDataExport::ShowFont(TKvExportFormat AFormat, bool AHeader)
{
    const TKvFontBox& box = AHeader ? FHeaderFont[AFormat] : FDataFont[AFormat];
    if (!box.Edit)
        return;
    const TFont& f = AHeader ? FOptions[AFormat].HeaderFont : FOptions[AFormat].DataFont;
    box.Edit->setText(f.Name);
    box.Sample->setFont(f.ToQFont());
    QPalette pal = box.Sample->palette();
    pal.setColor(QPalette::WindowText, ColorToQColor(f.Color));
    box.Sample->setPalette(pal);
}

void TfrmKvDataExport::ChooseFont(TKvExportFormat AFormat, bool AHeader)
{
    TFont f = AHeader ? FOptions[AFormat].HeaderFont : FOptions[AFormat].DataFont;
    if (!Dialogs().ChooseFont(f))
        return;
    (AHeader ? FOptions[AFormat].HeaderFont : FOptions[AFormat].DataFont) = f;
    ShowFont(AFormat, AHeader);
}

// ---- Format, file name and caption ----

TKvExportFormat TfrmKvDataExport::Format() const
{
    const int i = FUi.lvwFormat->currentItem() ? FUi.lvwFormat->indexOfTopLevelItem(FUi.lvwFormat->currentItem()) : 0;
    return TKvExportFormat(qBound(0, i, KvExportFormatCount - 1));
}

QString TfrmKvDataExport::ChangeExtension(const QString& AFileName) const
{
    const QString ext = KvExportExtension(Format(), FOptions[xfASCII].AsciiType);
    if (AFileName.trimmed().isEmpty())
        return QDir(InitialDir()).filePath(FFileName + QLatin1Char('.') + ext);
    const QFileInfo info(AFileName);
    const QString folder = AFileName.left(AFileName.size() - info.fileName().size());
    const QString base = info.suffix().isEmpty() ? info.fileName() : info.completeBaseName();
    return folder + base + QLatin1Char('.') + ext;
}

void TfrmKvDataExport::FormatChanged()
{
    const TKvExportFormat f = Format();
    const bool file = f != xfClipboard;
    FUi.edtFileName->setEnabled(file);
    FUi.btnFileName->setEnabled(file);
    FUi.lblFileName->setEnabled(file);
    if (file)
        FUi.edtFileName->setText(ChangeExtension(FUi.edtFileName->text()));
    const QString ext = file ? KvExportExtension(f, FOptions[xfASCII].AsciiType) : QString();
    FTsRegistry.ExtName = ext;
    // Asking the desktop takes a process: once per extension is enough.
    if (!ext.isEmpty() && !FViewerKnown.contains(ext))
        FViewerKnown.insert(ext, FTsRegistry.RegistredExt());
    FUi.chkRunViewer->setEnabled(!ext.isEmpty() && FViewerKnown.value(ext));
    FStatusInfo = StatusFormat.arg(FormatName(f));
    if (FUi.pcMain->currentIndex() == 0)
        FUi.btnNext->setEnabled(true);
    UpdateCaption();
}

void TfrmKvDataExport::AsciiTypeChanged(int AIndex)
{
    FOptions[xfASCII].AsciiType = TKvAsciiType(qBound(0, AIndex, 3));
    if (Format() == xfASCII && FUi.edtFileName->isEnabled())
        FUi.edtFileName->setText(ChangeExtension(FUi.edtFileName->text()));
}

void TfrmKvDataExport::SeparatorChanged()
{
    static const char seps[5] = {'\t', ';', ' ', ',', '.'};
    for (int i = 0; i < 5; ++i)
        if (FUi.rbSeparator[i]->isChecked())
            FOptions[xfASCII].Separator = QLatin1Char(seps[i]);
    const bool other = FUi.rbSeparator[5]->isChecked();
    FUi.edtOtherSeparator->setEnabled(other);
    // An empty "other" edit keeps the separator it had.
    if (other && !FUi.edtOtherSeparator->text().isEmpty())
        FOptions[xfASCII].Separator = FUi.edtOtherSeparator->text().at(0);
}

void TfrmKvDataExport::HtmlTemplateChanged(int AIndex)
{
    FOptions[xfHTML].HtmlTemplate = qBound(0, AIndex, 8);
    const TKvHtmlScheme& s = KvHtmlScheme(AIndex);
    auto paint = [](QLabel* l, const QString& bg, const QString& fg) {
        l->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border: 1px solid #808080; }").arg(bg, fg));
    };
    paint(FUi.pnlHTMLHead, s.HeadBackground, s.HeadText);
    paint(FUi.pnlHTMLRow1, s.TableBackground, s.TableText);
    paint(FUi.pnlHTMLRow2, s.OddBackground, s.TableText);
}

void TfrmKvDataExport::SetInitialDir(const QString& AFolder)
{
    FInitialDir = (!AFolder.isEmpty() && QDir(AFolder).exists()) ? AFolder : QDir::currentPath();
}

QString TfrmKvDataExport::InitialDir() const
{
    return (!FInitialDir.isEmpty() && QDir(FInitialDir).exists()) ? FInitialDir : QDir::currentPath();
}

void TfrmKvDataExport::FileNameChanged()
{
    const QString name = FUi.edtFileName->text().trimmed();
    if (!name.isEmpty())
        SetInitialDir(QFileInfo(name).absolutePath());
    UpdateCaption();
}

void TfrmKvDataExport::ChooseFileName()
{
    const TKvExportFormat f = Format();
    const QString ext = KvExportExtension(f, FOptions[xfASCII].AsciiType);
    const QString filter = FormatName(f) + QStringLiteral(" (*.") + ext + QStringLiteral(") | ") + QStringLiteral("*.") + ext +
                           QStringLiteral("|") + kAllFiles + QStringLiteral(" | ") + QStringLiteral("*.*");
    const QString name = Dialogs().SaveFileName(filter, InitialDir(), ext, FUi.edtFileName->text());
    if (!name.isEmpty())
        FUi.edtFileName->setText(name);
}

void TfrmKvDataExport::UpdateCaption()
{
    const TKvExportFormat f = Format();
    const int page = FUi.pcMain->currentIndex();
    const int step = page == 0 ? 1 : page == 1 ? 2 : 3;
    const int steps = (f == xfXML || f == xfDBase || f == xfClipboard) ? 2 : 3;
    QString caption = Caption + StepFromSteps.arg(step).arg(steps) + QStringLiteral("- ") + FormatName(f);
    if (f != xfClipboard && !FUi.edtFileName->text().trimmed().isEmpty())
        caption += QStringLiteral(" - ") + QFileInfo(FUi.edtFileName->text().trimmed()).fileName();
    if (FUi.chkRunViewer->isChecked())
        caption += QStringLiteral(" [просмотр]");
    setWindowTitle(caption);
    // A title that grew while the wizard is open is shown whole too, as the one it opened with.
    if (isVisible())
        KvFitWindowToTitle(this);
}

// ---- Navigation ----

int TfrmKvDataExport::OptionsPage(TKvExportFormat AFormat) const { return FPageOf[AFormat]; }

void TfrmKvDataExport::ShowPage(int APage)
{
    FUi.pcMain->setCurrentIndex(APage);
    if (APage == 0) {
        FUi.lvwFormat->setFocus();
        if (FUi.lvwFormat->currentItem())
            FormatChanged();
    } else if (APage == 1) {
        FUi.lvwFields->setFocus();
    } else {
        FUi.pcMain->currentWidget()->setFocus();
    }
    UpdateCaption();
}

void TfrmKvDataExport::Next()
{
    const int page = FUi.pcMain->currentIndex();
    if (page == 0) {
        ShowPage(1);
        FUi.btnNext->setEnabled(OptionsPage(Format()) >= 0);
    } else if (page == 1) {
        const int options = OptionsPage(Format());
        if (options < 0)
            return;
        ShowPage(options);
        FUi.btnNext->setEnabled(false);
    } else {
        return;
    }
    FUi.btnBack->setEnabled(true);
}

void TfrmKvDataExport::Back()
{
    const int page = FUi.pcMain->currentIndex();
    if (page == 0)
        return;
    // An options page is left with texts the settings can hold.
    if (page > 1 && !CheckOptionTexts(Format()))
        return;
    ShowPage(page == 1 ? 0 : 1);
    FUi.btnBack->setEnabled(FUi.pcMain->currentIndex() != 0);
    FUi.btnNext->setEnabled(true);
}

// ---- Activation, settings ----

void TfrmKvDataExport::FillFields()
{
    FUi.lvwFields->clear();
    QTableView* grid = FExportWizard->DBGrid();
    auto* model = grid ? qobject_cast<TDBGridModel*>(grid->model()) : nullptr;
    if (!model)
        return;
    // The columns in the order the user sees them; hidden ones are not offered.
    QHeaderView* header = grid->horizontalHeader();
    for (int visual = 0; visual < model->ColumnCount(); ++visual) {
        const int column = header ? header->logicalIndex(visual) : visual;
        if (column < 0 || grid->isColumnHidden(column))
            continue;
        TField* field = model->FieldAt(column);
        if (!field)
            continue;
        const QString caption = model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        auto* item = new QTreeWidgetItem(FUi.lvwFields, {caption, field->FieldName()});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
    }
}

void TfrmKvDataExport::ControlsFromOptions()
{
    for (int i = 0; i < KvExportFormatCount; ++i) {
        const auto f = TKvExportFormat(i);
        if (FHeaderMemo[f]) {
            const QStringList header = FOptions[f].HeaderLines, footer = FOptions[f].FooterLines;
            FHeaderMemo[f]->setPlainText(header.join(QLatin1Char('\n')));
            FFooterMemo[f]->setPlainText(footer.join(QLatin1Char('\n')));
        }
        ShowFont(f, true);
        ShowFont(f, false);
    }
    FUi.cbxHTMLTemplate->setCurrentIndex(FOptions[xfHTML].HtmlTemplate);
    HtmlTemplateChanged(FOptions[xfHTML].HtmlTemplate);
    FUi.spnHTMLMaxRecords->setValue(FOptions[xfHTML].HtmlMaxRecords);
    const QSignalBlocker block(FUi.cbxASCIIType);
    FUi.cbxASCIIType->setCurrentIndex(FOptions[xfASCII].AsciiType);
    const QChar sep = FOptions[xfASCII].Separator;
    static const char seps[5] = {'\t', ';', ' ', ',', '.'};
    int which = 5;
    for (int i = 0; i < 5; ++i)
        if (sep == QLatin1Char(seps[i]))
            which = i;
    if (which == 5) {
        const QSignalBlocker b(FUi.edtOtherSeparator);
        FUi.edtOtherSeparator->setText(QString(sep));
    }
    FUi.rbSeparator[which]->setChecked(true);
    FUi.edtOtherSeparator->setEnabled(which == 5);
    FUi.edtSQLTableName->setText(FOptions[xfSQL].SqlTableName);
    FUi.chkSQLCreateTable->setChecked(FOptions[xfSQL].SqlCreateTable);
    FUi.edtSQLCommitStatement->setText(FOptions[xfSQL].SqlCommitStatement);
    FUi.spnSQLCommitRecCount->setValue(FOptions[xfSQL].SqlCommitRecCount);
}

void TfrmKvDataExport::LoadSettings()
{
    TTsRegistry& r = FTsRegistry;
    // The folder first: the wizard's own when it exists, else the stored one.
    const QString defaultDir = FExportWizard->DefaultDir();
    if (!defaultDir.isEmpty() && QDir(defaultDir).exists())
        SetInitialDir(defaultDir);
    else
        SetInitialDir(r.ReadString(QStringLiteral("InitialDir"), SpecialFolder(sfProgramDir)));
    const int format = qBound(0, r.ReadInteger(QStringLiteral("Format_ItemIndex"), 0), KvExportFormatCount - 1);
    FUi.chkRunViewer->setChecked(r.ReadBool(QStringLiteral("RunViewer_Checked"), false));
    for (int i = 0; i < KvExportFormatCount; ++i)
        FOptions[i] = KvDefaultExportOptions(TKvExportFormat(i));
    for (int i = 0; i < KvExportFormatCount; ++i) {
        const auto f = TKvExportFormat(i);
        const QString p = Prefix(f);
        if (p.isEmpty())
            continue;
        FOptions[f].HeaderLines = UnescapeLines(r.ReadString(p + QStringLiteral("Header_Lines_Text"), QString()));
        FOptions[f].FooterLines = UnescapeLines(r.ReadString(p + QStringLiteral("Footer_Lines_Text"), QString()));
        if (HasFonts(f)) {
            const QString head = IsSpreadsheet(f) ? QStringLiteral("RowHeaderFont_Font") : QStringLiteral("HeaderFont_Font");
            r.LoadFont(p + head, FOptions[f].HeaderFont);
            r.LoadFont(p + QStringLiteral("DefaultFont_Font"), FOptions[f].DataFont);
        }
    }
    TKvExportOptions& html = FOptions[xfHTML];
    html.HtmlTemplate = qBound(0, r.ReadInteger(QStringLiteral("HTMLTemplate_ItemIndex"), 0), 8);
    html.HtmlBoolAsCheckBox = r.ReadBool(QStringLiteral("HTMLBoolAsCheckBox_Checked"), false);
    html.HtmlMaxRecords = qBound(0, r.ReadInteger(QStringLiteral("HTMLMaxRecords_Value"), 0), 100000);
    TKvExportOptions& xml = FOptions[xfXML];
    xml.XmlEncoding = r.ReadString(QStringLiteral("XMLExport_XMLOptions_Encoding"), QStringLiteral("WINDOWS-1251"));
    xml.XmlStandAlone = r.ReadBool(QStringLiteral("XMLExport_XMLOptions_StandAlone"), false);
    xml.XmlVersion = r.ReadString(QStringLiteral("XMLExport_XMLOptions_Version"), QStringLiteral("1.0"));
    TKvExportOptions& ascii = FOptions[xfASCII];
    ascii.AsciiType = TKvAsciiType(qBound(0, r.ReadInteger(QStringLiteral("ASCIIExportType_ItemIndex"), 0), 3));
    // An empty stored one-character value keeps the default character.
    const QString comma = r.ReadString(QStringLiteral("ASCIIExport_CSVComma"), QStringLiteral(";"));
    ascii.Separator = comma.isEmpty() ? QLatin1Char(';') : comma.at(0);
    ascii.QuoteStrings = r.ReadBool(QStringLiteral("ASCIIExport_CSVQuoteStrings"), true);
    TKvExportOptions& sql = FOptions[xfSQL];
    sql.SqlTableName = r.ReadString(QStringLiteral("SQLTableName_Text"), QString());
    sql.SqlCreateTable = r.ReadBool(QStringLiteral("SQLCreateTable_Checked"), false);
    sql.SqlCommitStatement = r.ReadString(QStringLiteral("SQLCommitStatement_Text"), QStringLiteral("COMMIT WORK;"));
    sql.SqlCommitRecCount = qBound(0, r.ReadInteger(QStringLiteral("SQLCommitRecCount_Value"), 0), 100000);
    sql.SqlCommitAfterScript = r.ReadBool(QStringLiteral("SQLExport_CommitAfterScript"), true);
    sql.SqlNullString = r.ReadString(QStringLiteral("SQLExport_NullString"), QStringLiteral("NULL"));
    const QString term = r.ReadString(QStringLiteral("SQLExport_StatementTerm"), QStringLiteral(";"));
    sql.SqlStatementTerm = term.isEmpty() ? QLatin1Char(';') : term.at(0);
    TKvExportOptions& clip = FOptions[xfClipboard];
    clip.ClipboardExportType = qBound(0, r.ReadInteger(QStringLiteral("ClipboardExport_ExportType"), 0), 1);
    const QString clipSep = r.ReadString(QStringLiteral("ClipboardExport_Separator"), QStringLiteral(","));
    clip.ClipboardSeparator = clipSep.isEmpty() ? QLatin1Char(',') : clipSep.at(0);
    ControlsFromOptions();
    // Selecting the stored format changes the format.
    FUi.lvwFormat->setCurrentItem(FUi.lvwFormat->topLevelItem(format));
    FormatChanged();
}

bool TfrmKvDataExport::CheckOptionTexts(TKvExportFormat AFormat)
{
    if (FHeaderMemo[AFormat] &&
        (!KvAcceptCp1251Field(QStringLiteral("Заголовок"), MemoLines(FHeaderMemo[AFormat]), FHeaderMemo[AFormat]) ||
         !KvAcceptCp1251Field(QStringLiteral("Подвал"), MemoLines(FFooterMemo[AFormat]), FFooterMemo[AFormat])))
        return false;
    if (AFormat == xfSQL)
        return KvAcceptCp1251Field(QStringLiteral("Таблица"), FUi.edtSQLTableName->text(), FUi.edtSQLTableName) &&
               KvAcceptCp1251Field(QStringLiteral("Команда"), FUi.edtSQLCommitStatement->text(),
                                   FUi.edtSQLCommitStatement);
    if (AFormat == xfASCII && FUi.edtOtherSeparator->isEnabled())
        return KvAcceptCp1251Field(QStringLiteral("Другой"), FUi.edtOtherSeparator->text(), FUi.edtOtherSeparator);
    return true;
}

void TfrmKvDataExport::SaveSettings()
{
    // All keys at once: a value the file cannot take or a file that cannot be written leaves the
    // file as it was.
    TTsRegistry& r = FTsRegistry;
    r.BeginUpdate();
    try {
        WriteSettings(r);
        r.EndUpdate();
    } catch (...) {
        r.CancelUpdate();
        throw;
    }
}

void TfrmKvDataExport::WriteSettings(TTsRegistry& r)
{
    r.WriteInteger(QStringLiteral("Format_ItemIndex"), int(Format()));
    r.WriteBool(QStringLiteral("RunViewer_Checked"), FUi.chkRunViewer->isChecked());
    // The folder is remembered where the file's code page can hold its name; the export itself
    // goes to any folder.
    if (TCp1251::CanEncode(InitialDir()))
        r.WriteString(QStringLiteral("InitialDir"), InitialDir());
    for (TKvExportFormat f : kFontFormats) {
        const QString p = Prefix(f);
        r.WriteString(p + QStringLiteral("Header_Lines_Text"), EscapeLines(MemoLines(FHeaderMemo[f])));
        r.WriteString(p + QStringLiteral("Footer_Lines_Text"), EscapeLines(MemoLines(FFooterMemo[f])));
        const QString head = IsSpreadsheet(f) ? QStringLiteral("RowHeaderFont_Font") : QStringLiteral("HeaderFont_Font");
        r.SaveFont(p + head, FOptions[f].HeaderFont);
        r.SaveFont(p + QStringLiteral("DefaultFont_Font"), FOptions[f].DataFont);
    }
    r.WriteString(QStringLiteral("HTMLHeader_Lines_Text"), EscapeLines(MemoLines(FHeaderMemo[xfHTML])));
    r.WriteString(QStringLiteral("HTMLFooter_Lines_Text"), EscapeLines(MemoLines(FFooterMemo[xfHTML])));
    r.WriteInteger(QStringLiteral("HTMLTemplate_ItemIndex"), FUi.cbxHTMLTemplate->currentIndex());
    r.WriteBool(QStringLiteral("HTMLBoolAsCheckBox_Checked"), FOptions[xfHTML].HtmlBoolAsCheckBox);
    r.WriteInteger(QStringLiteral("HTMLMaxRecords_Value"), FUi.spnHTMLMaxRecords->value());
    r.WriteString(QStringLiteral("XMLExport_XMLOptions_Encoding"), FOptions[xfXML].XmlEncoding);
    r.WriteBool(QStringLiteral("XMLExport_XMLOptions_StandAlone"), FOptions[xfXML].XmlStandAlone);
    r.WriteString(QStringLiteral("XMLExport_XMLOptions_Version"), FOptions[xfXML].XmlVersion);
    r.WriteString(QStringLiteral("ASCIIHeader_Lines_Text"), EscapeLines(MemoLines(FHeaderMemo[xfASCII])));
    r.WriteString(QStringLiteral("ASCIIFooter_Lines_Text"), EscapeLines(MemoLines(FFooterMemo[xfASCII])));
    r.WriteInteger(QStringLiteral("ASCIIExportType_ItemIndex"), FUi.cbxASCIIType->currentIndex());
    r.WriteString(QStringLiteral("ASCIIExport_CSVComma"), QString(FOptions[xfASCII].Separator));
    r.WriteBool(QStringLiteral("ASCIIExport_CSVQuoteStrings"), FOptions[xfASCII].QuoteStrings);
    r.WriteString(QStringLiteral("SQLHeader_Lines_Text"), EscapeLines(MemoLines(FHeaderMemo[xfSQL])));
    r.WriteString(QStringLiteral("SQLFooter_Lines_Text"), EscapeLines(MemoLines(FFooterMemo[xfSQL])));
    r.WriteString(QStringLiteral("SQLTableName_Text"), FUi.edtSQLTableName->text());
    r.WriteBool(QStringLiteral("SQLCreateTable_Checked"), FUi.chkSQLCreateTable->isChecked());
    r.WriteString(QStringLiteral("SQLCommitStatement_Text"), FUi.edtSQLCommitStatement->text());
    r.WriteInteger(QStringLiteral("SQLCommitRecCount_Value"), FUi.spnSQLCommitRecCount->value());
    r.WriteBool(QStringLiteral("SQLExport_CommitAfterScript"), FOptions[xfSQL].SqlCommitAfterScript);
    r.WriteString(QStringLiteral("SQLExport_NullString"), FOptions[xfSQL].SqlNullString);
    r.WriteString(QStringLiteral("SQLExport_StatementTerm"), QString(FOptions[xfSQL].SqlStatementTerm));
    r.WriteString(QStringLiteral("ClipboardExport_ClipboardViewer"), QStringLiteral("Clipbrd.exe"));
    r.WriteInteger(QStringLiteral("ClipboardExport_ExportType"), FOptions[xfClipboard].ClipboardExportType);
    r.WriteString(QStringLiteral("ClipboardExport_Separator"), QString(FOptions[xfClipboard].ClipboardSeparator));
}

void TfrmKvDataExport::Activate()
{
    FExported = false;
    FAborted = false;
    FUi.pcMain->setCurrentIndex(0);
    FillFields();
    FUi.lvwFormat->setFocus();
    FUi.btnBack->setEnabled(false);
    FUi.btnNext->setEnabled(true);
    LoadSettings();
    UpdateCaption();
}

bool TfrmKvDataExport::Execute(const QString& AFileName)
{
    // The base name often is a window's caption: it becomes one safe name component.
    QString base;
    for (const QChar c : AFileName.trimmed())
        base += (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QLatin1Char('_') : c;
    // No leading dot (a hidden file) and no trailing one ("… шт." would give "… шт..xls").
    base = base.trimmed();
    while (base.startsWith(QLatin1Char('.')))
        base.remove(0, 1);
    while (base.endsWith(QLatin1Char('.')) || base.endsWith(QLatin1Char(' ')))
        base.chop(1);
    FFileName = base.trimmed().isEmpty() ? QStringLiteral("export") : base.trimmed();
    FUi.edtFileName->clear();
    Activate();
    const int result = Dialogs().ExecModal(this);
    return result == mrOk && FExported;
}

// ---- Running ----

void TfrmKvDataExport::SetRunning(bool ARunning)
{
    FRunning = ARunning;
    if (ARunning) {
        FBackEnabled = FUi.btnBack->isEnabled();
        FNextEnabled = FUi.btnNext->isEnabled();
    }
    for (QWidget* w : findChildren<QWidget*>())
        if (w != FUi.btnCancel && w != FUi.pcMain && w->parentWidget() == this)
            w->setEnabled(!ARunning);
    FUi.pcMain->setEnabled(!ARunning);
    FUi.btnFinish->setEnabled(!ARunning);
    FUi.btnBack->setEnabled(ARunning ? false : FBackEnabled);
    FUi.btnNext->setEnabled(ARunning ? false : FNextEnabled);
    FUi.btnCancel->setEnabled(true);
    FUi.btnCancel->setText(ARunning ? QStringLiteral("Стоп") : QStringLiteral("Отмена"));
}

void TfrmKvDataExport::reject()
{
    if (FRunning)
        CancelClicked();
    else
        QDialog::reject();
}

void TfrmKvDataExport::closeEvent(QCloseEvent* AEvent)
{
    if (FRunning) {
        AEvent->ignore();
        KvGuard([this] { CancelClicked(); });
        return;
    }
    QDialog::closeEvent(AEvent);
}

void TfrmKvDataExport::CancelClicked()
{
    if (!FRunning) {
        QDialog::reject();
        return;
    }
    if (Dialogs().MessageBox(Application()->Title(), AskAbort, mbYes | mbNo, mtConfirmation) == mrYes) {
        FAborted = true;
        if (FOperation)
            FOperation->Interrupt();
    }
}

void TfrmKvDataExport::RunExport()
{
    if (FRunning)
        return;
    if (!CheckOptionTexts(Format()))
        return;
    SaveSettings();
    const TKvExportFormat format = Format();
    TDataSet* ds = FExportWizard->DataSet();
    if (!ds || !ds->Active())
        throw EKvException(QStringLiteral("Не открыт источник данных"));
    QStringList fields, captions;
    for (int i = 0; i < FUi.lvwFields->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = FUi.lvwFields->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked) {
            captions << item->text(0);
            fields << item->text(1);
        }
    }
    const QString fileName = FUi.edtFileName->text().trimmed();
    FAborted = false;
    FExportPercent = -1;
    bool failed = false;
    QPointer<TfrmKvDataExport> self(this);
    SetRunning(true);
    try {
        TLongOperation op(nullptr, FStatusInfo);
        FOperation = &op;
        struct TReset {
            TfrmKvDataExport* F;
            ~TReset() { F->FOperation = nullptr; }
        } reset{this};
        const QVector<TKvExportColumn> columns = KvExportColumns(ds, fields, captions);
        std::unique_ptr<IKvExporter> exporter = KvCreateExporter(format, fileName, FOptions[format]);
        if (FExportWizard->BeforeExport)
            FExportWizard->BeforeExport(FExportWizard);
        const QString status = FStatusInfo;
        KvExportDataSet(ds, columns, *exporter, [this, &op, status](qint64 recNo, qint64 count) {
            if (FAborted)
                throw EOperationInterrupted();
            int percent = count >= 1 ? int(std::lround(double(recNo) / double(count) * 100.0)) % 100
                                     : int(std::lround(double(recNo) / 50.0)) % 100;
            if (percent != FExportPercent && FExportWizard->OnPercentExport) {
                FExportPercent = percent;
                FExportWizard->OnPercentExport(FExportWizard, percent, status);
                Application()->ProcessMessages();
            }
            op.Step(recNo, qMax(recNo, count), status);
            if (FAborted)
                throw EOperationInterrupted();
        });
        if (FExportWizard->AfterExport)
            FExportWizard->AfterExport(FExportWizard);
    } catch (const EOperationInterrupted&) {
        failed = true;
        FAborted = true;
        if (FExportWizard->AfterExport)
            FExportWizard->AfterExport(this);
    } catch (const std::exception& e) {
        failed = true;
        if (!self)
            return;
        SetRunning(false);
        // The wizard's own headline with the reason under it, as every error window shows it; the
        // details repeat the reason after the guess about a busy file or a missing folder where
        // the reason does not tell a full disk.
        const QString reason = QString::fromUtf8(e.what());
        const bool full = reason.contains(KvSystemErrorText(ENOSPC));
        // Rows the data set could not read (a lost connection) are no matter of the file.
        const auto* database = dynamic_cast<const EDatabaseError*>(&e);
        const bool reading = KvIsLostConnection(e) || (database && database->Message() == msg::SqlRowsChangedAfterLoss);
        ShowMessageReport(ErrExecute + QLatin1Char('\n') + reason, Caption,
                          full || reading ? reason : ErrNotSave + QStringLiteral("\r\n\r\n") + reason, itError);
    }
    if (!self)
        return;
    if (FRunning)
        SetRunning(false);
    if (!failed) {
        FExported = true;
        // The file is written: it opens in its program when the user asked for it; otherwise the
        // wizard closes without a word.
        if (format != xfClipboard && FUi.chkRunViewer->isChecked() && FUi.chkRunViewer->isEnabled())
            KvOpenSavedDocument(fileName, Caption);
        if (!self)
            return;
        done(mrOk);
    }
}

// ---- TKvExportWizard ----

TKvExportWizard::TKvExportWizard(QObject* AOwner) : TComponent(AOwner), FfrmExport(new TfrmKvDataExport(this)) {}

TKvExportWizard::~TKvExportWizard() { delete FfrmExport; }

TDataSet* TKvExportWizard::DataSet() const
{
    auto* model = FDBGrid ? qobject_cast<TDBGridModel*>(FDBGrid->model()) : nullptr;
    return model ? model->DataSet() : nullptr;
}

QString TKvExportWizard::StatusInfo() const { return FfrmExport->StatusInfo(); }

bool TKvExportWizard::Execute() { return FfrmExport->Execute(FFileName); }
