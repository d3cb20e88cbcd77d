#include "Platform/CustomWindowForm.h"

#include "foundation/controls/ErrorWindow.h"
#include "framework/core/Exception.h"
#include "framework/core/Logging.h"
#include "framework/platform/Library.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
int DeltaWidth = 3;
int DeltaHeight = 0;

bool AdminModeOf(QObject* AMainForm)
{
    return AMainForm && AMainForm->property("AdminMode").toBool();
}
} // namespace

TCustomWindowForm::TCustomWindowForm(QObject* AOwner, int AId) : TKvWindow(AOwner, AId)
{
    setObjectName(QStringLiteral("CustomWindowForm"));
    resize(696, 466);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FUi.Panel1 = new QWidget(this);
    FUi.Panel1->setObjectName(QStringLiteral("Panel1"));
    layout->addWidget(FUi.Panel1, 1);
    FUi.AdminPanel = new QWidget(this);
    FUi.AdminPanel->setObjectName(QStringLiteral("AdminPanel"));
    FUi.AdminPanel->setFixedHeight(78);
    // The caption over one row: the two buttons, then the note with its picture.
    auto* admin = new QVBoxLayout(FUi.AdminPanel);
    admin->setContentsMargins(6, 3, 6, 3);
    admin->setSpacing(2);
    auto* label = new QLabel(QStringLiteral("Режим администрирования"), FUi.AdminPanel);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    label->setAlignment(Qt::AlignCenter);
    admin->addWidget(label);
    auto* row = new QHBoxLayout;
    auto* config = new QPushButton(QStringLiteral("Настроить окно"), FUi.AdminPanel);
    config->setObjectName(QStringLiteral("Button1"));
    auto* close = new QPushButton(QStringLiteral("Закрыть окно"), FUi.AdminPanel);
    close->setObjectName(QStringLiteral("Button2"));
    row->addWidget(config, 0, Qt::AlignVCenter);
    row->addWidget(close, 0, Qt::AlignVCenter);
    auto* info = new QFrame(FUi.AdminPanel);
    info->setObjectName(QStringLiteral("InfoBox"));
    info->setFrameShape(QFrame::StyledPanel);
    auto* infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(4, 2, 4, 2);
    auto* picture = new QLabel(info);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(24, 24));
    infoRow->addWidget(picture, 0, Qt::AlignVCenter);
    auto* note = new QLabel(QStringLiteral("Все настройки, сделанные в режиме администрирования вступят в силу "
                                           "только после перезагрузке окна"),
                            info);
    note->setWordWrap(true);
    infoRow->addWidget(note, 1);
    row->addWidget(info, 1);
    admin->addLayout(row, 1);
    connect(config, &QPushButton::clicked, this, [this] { ConfigWindow(); });
    connect(close, &QPushButton::clicked, this, [this] { Close(); });
    FUi.AdminPanel->hide();
    layout->addWidget(FUi.AdminPanel);
}

QString TCustomWindowForm::LibraryFile(const QString& ARunType)
{
    static const QString prefix = QStringLiteral("customwnd_");
    const QString word = ARunType.section(QLatin1Char('.'), 0, 0);
    return (word.startsWith(prefix, Qt::CaseInsensitive) ? word : prefix + word) + QStringLiteral(".dll");
}

TCustomWindowForm* TCustomWindowForm::Open(QObject* AMainForm, int ACode, const QString& ACaption,
                                           const QString& ARunType, const QString& AIniFile)
{
    const QString file = LibraryFile(ARunType);
    const QString procedure = ARunType.section(QLatin1Char('.'), 1);
    TCustomWndProc proc = nullptr;
    try {
        // Only the program's own library folder; a name with a separator is refused there.
        TLibrary library = TLibrary::Load(file);
        proc = reinterpret_cast<TCustomWndProc>(library.TryFunction(procedure));
    } catch (const std::exception& e) {
        // The user is told the library alone; why it did not load goes to the log.
        qCWarning(lcKvRuntime, "Window library %s not loaded: %s", qPrintable(file), e.what());
        ShowError(QStringLiteral("dll не найдена: ") + file + QLatin1Char('.'), QString());
        return nullptr;
    }
    if (!proc) {
        ShowError(QStringLiteral("dll повреждена: ") + file + QLatin1Char('.'),
                  QStringLiteral("Процедура '") + procedure + QStringLiteral("' не найдена."));
        return nullptr;
    }
    QWidget* form = nullptr;
    try {
        form = proc(AMainForm, AIniFile);
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("dll повреждена: ") + file + QLatin1Char('.'),
                  QStringLiteral("Ошибка запуска процедуры: '") + procedure + QStringLiteral("'\r") +
                      QString::fromUtf8(e.what()));
        return nullptr;
    }
    if (!form)
        return nullptr;
    form->hide();
    auto* window = new TCustomWindowForm(AMainForm, ACode);
    window->SetCaption(ACaption);
    form->setParent(window->FUi.Panel1);
    form->setWindowFlags(Qt::Widget);
    form->move(0, 0);
    form->show();
    window->FChildWnd = form;
    window->FProcedureNmae = ARunType;
    window->FIniFile = AIniFile;
    window->SetMdiChild(true);
    window->InitWindow();
    return window;
}

void TCustomWindowForm::InitWindow()
{
    SetInitialCaption(Caption());
    ApplyAdminMode();
}

void TCustomWindowForm::ApplyAdminMode()
{
    const bool admin = AdminModeOf(Owner());
    FUi.AdminPanel->setVisible(admin);
    DeltaWidth = admin ? 0 : 3;
    DeltaHeight = admin ? FUi.AdminPanel->height() : 0;
    if (FChildWnd)
        FChildWnd->resize(width() - DeltaWidth, height() - DeltaHeight);
}

void TCustomWindowForm::FormActivate()
{
    TKvWindow::FormActivate();
    ApplyAdminMode();
}

void TCustomWindowForm::resizeEvent(QResizeEvent* event)
{
    TKvWindow::resizeEvent(event);
    if (FChildWnd)
        FChildWnd->resize(FUi.Panel1->width() - DeltaWidth, FUi.Panel1->height());
}

void TCustomWindowForm::ConfigWindow()
{
    const QString file = LibraryFile(FProcedureNmae);
    const QString procedure = FProcedureNmae.section(QLatin1Char('.'), 1);
    TCustomWndConfigFunc config = nullptr;
    try {
        config = reinterpret_cast<TCustomWndConfigFunc>(TLibrary::Load(file).TryFunction(QStringLiteral("Config")));
    } catch (const std::exception&) {
        ShowError(QStringLiteral("dll не найдена: ") + file + QLatin1Char('.'), QString());
        return;
    }
    if (!config) {
        ShowError(QStringLiteral("dll повреждена: ") + file + QLatin1Char('.'),
                  QStringLiteral("Процедура '") + procedure + QStringLiteral("' не найдена."));
        return;
    }
    if (!config(Owner(), FIniFile, procedure))
        ShowError(QStringLiteral("Настройка не предусмотрена"), QString());
}
