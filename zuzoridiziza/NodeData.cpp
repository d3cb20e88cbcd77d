#include "zuzoridiziza/NodeData.h"

#include <QStringList>

QString DependenceKindName(int AKind)
{
    switch (AKind) {
    case nkVariable: return QStringLiteral("Переменная");
    case nkScript: return QStringLiteral("Скрипт");
    case nkWindow: return QStringLiteral("Окно");
    case nkField: return QStringLiteral("Поле");
    case nkButton: return QStringLiteral("Кнопка");
    case nkConnection: return QStringLiteral("Подключение");
    case nkRoot: return QStringLiteral("Программа");
    default: return QString();
    }
}

int TNodeData::AddDependence(std::unique_ptr<TDependence> ADependence)
{
    FDependencies.push_back(std::move(ADependence));
    return int(FDependencies.size()) - 1;
}

int TNodeData::AddDependence(unsigned char AKind, const QString& AIdent, const QString& ADescription,
                             QTreeWidgetItem* ANode)
{
    return AddDependence(std::make_unique<TDependence>(AKind, AIdent, ADescription, ANode));
}

static const QStringList& WindowRunTypes()
{
    static const QStringList types = {QStringLiteral("GridWindow"),         QStringLiteral("CubeWindow"),
                                      QStringLiteral("ChartWindow"),        QStringLiteral("ReportWindow"),
                                      QStringLiteral("MasterDetailWindow"), QStringLiteral("PrintReport"),
                                      QStringLiteral("PlanWindow")};
    return types;
}

bool TNodeData::IsWindowRunType(const QString& ARunType)
{
    return WindowRunTypes().contains(ARunType);
}

bool TNodeData::IsWindowRunType() const
{
    return IsWindowRunType(FRunType);
}

bool TNodeData::IsInnerWindow() const
{
    return FRunType.startsWith(QLatin1String("Inner.")) && IsWindowRunType(FRunType.mid(6));
}
