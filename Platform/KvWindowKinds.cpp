#include "Platform/KvWindowKinds.h"

#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QVBoxLayout>

#include <map>

namespace {
QHash<QString, TKvWindowKind>& Kinds()
{
    static QHash<QString, TKvWindowKind> kinds = [] {
        QHash<QString, TKvWindowKind> k;
        for (const QString& name : KvWindowOpenerNames()) {
            TKvWindowKind kind;
            kind.Name = name;
            kind.Create = [name](QObject* owner, const TKvWndowDescription& d) -> TKvDataWindow* {
                return new TKvStandInWindow(owner, d, name);
            };
            kind.PlaceNextToActive = name == QLatin1String("GridWindow") || name == QLatin1String("MasterDetailWindow");
            kind.StandIn = true;
            k.insert(name, kind);
        }
        return k;
    }();
    return kinds;
}
} // namespace

const QStringList& KvWindowOpenerNames()
{
    return KvWindowNames(wnOpener);
}

const QStringList& KvWindowNames(unsigned AUses)
{
    struct TName {
        const char* Name;
        unsigned Uses;
    };
    constexpr unsigned drillDown = wnGridDrillDown | wnMasterDetailDrillDown | wnContainerDrillDown;
    constexpr unsigned opener = wnOpener | wnMenuWindow | drillDown | wnDesign | wnLinkDialog;
    static const TName names[] = {
        {"GridWindow", opener},
        {"MasterDetailWindow", opener},
        {"ChartWindow", opener},
        {"CubeWindow", opener},
        {"PlanWindow", opener},
        {"ReportWindow", wnMenuWindow | drillDown | wnDesign | wnLinkDialog},
        {"Report2Window", wnGridDrillDown | wnMasterDetailDrillDown | wnDesign | wnLinkDialog},
        // Prints the report of a "ReportWindow" link.
        {"PrintReport", wnGridDrillDown | wnContainerDrillDown | wnLinkDialog},
    };
    static std::map<unsigned, QStringList> lists; // the lists stay where they are as others are added
    auto it = lists.find(AUses);
    if (it == lists.end()) {
        QStringList list;
        for (const TName& n : names)
            if ((n.Uses & AUses) == AUses)
                list << QString::fromLatin1(n.Name);
        it = lists.emplace(AUses, list).first;
    }
    return it->second;
}

bool KvRegisterWindowKind(const TKvWindowKind& AKind)
{
    Kinds().insert(AKind.Name, AKind);
    return true;
}

const TKvWindowKind* KvFindWindowKind(const QString& AName)
{
    auto it = Kinds().constFind(AName);
    return it == Kinds().constEnd() ? nullptr : &it.value();
}

TKvStandInWindow::TKvStandInWindow(QObject* AOwner, const TKvWndowDescription& ADescription, const QString& AKind)
    : TKvDataWindow(AOwner, ADescription), FKind(AKind)
{
    setObjectName(QStringLiteral("StandInWindow"));
    auto* layout = new QVBoxLayout(this);
    FLabel = new QLabel(this);
    FLabel->setTextFormat(Qt::PlainText);
    FLabel->setObjectName(QStringLiteral("lblStandIn"));
    FLabel->setAlignment(Qt::AlignCenter);
    FLabel->setWordWrap(true);
    layout->addWidget(FLabel);
}

QString TKvStandInWindow::Text() const
{
    return FLabel->text();
}

void TKvStandInWindow::InitWindow()
{
    TKvDataWindow::InitWindow();
    QString text = QStringLiteral("Окна вида «%1» в этой сборке программы нет.").arg(FKind);
    if (!IniFilePath().isEmpty())
        text += QStringLiteral("\nФайл параметров окна: %1%2")
                    .arg(QFileInfo(IniFilePath()).fileName(),
                         QFileInfo::exists(IniFilePath()) ? QString() : QStringLiteral(" (не найден)"));
    FLabel->setText(text);
    FInitedWindow = true;
    AddEventOpenWindow();
}
