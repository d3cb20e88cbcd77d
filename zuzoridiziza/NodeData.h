#pragma once
// The node data of the documentation program's configuration tree: what one tree node stands for
// (its kind and the values of the item), and the references the item makes to other items.
#include <QString>
#include <memory>
#include <vector>

class QTreeWidgetItem;

// Node kinds (5 and 6 are not used).
enum : unsigned char {
    nkRoot = 1,
    nkMenu = 2,
    nkVariables = 3,
    nkVariable = 4,
    nkScripts = 7,
    nkScript = 8,
    nkRoles = 9,
    nkRole = 10,
    nkUsers = 11,
    nkUser = 12,
    nkMenuGroup = 13,
    nkWindow = 14,
    nkSource = 15,
    nkTables = 16,
    nkTable = 17,
    nkFields = 18,
    nkField = 19,
    nkSQL = 20,
    nkButtons = 21,
    nkButton = 22,
    nkLinks = 23,
    nkLinkParam = 24,
    nkConnections = 25,
    nkConnection = 26,
    nkMissingFile = 27,
    nkRunParams = 28
};

// The text of a window code that no menu row has.
inline const QString KvWindowNotFound = QStringLiteral("ОКНО НЕ НАЙДЕНО!");

// One reference an item makes: the kind of the item referred to (4 variable, 8 script, 14 window,
// 26 connection), its identifier, a description and the tree node that makes the reference.
class TDependence {
public:
    TDependence() = default;
    TDependence(unsigned char AKind, const QString& AIdent, const QString& ADescription, QTreeWidgetItem* ANode)
        : FKind(AKind), FIdent(AIdent), FDescription(ADescription), FNode(ANode)
    {
    }
    unsigned char FKind = 0;
    QString FIdent;
    QString FDescription;
    QTreeWidgetItem* FNode = nullptr; // not owned
    // A reference that the program itself makes rather than an item of the tree (its title, its
    // about text, the environment panel; FNode is then the root): which of them, and its text
    // that names the item.
    QString FHolder;
    QString FHolderText;
};

// "Переменная", "Скрипт", "Окно", "Поле", "Кнопка", "Подключение", and "Программа" for the
// program itself (the root); empty for other kinds.
QString DependenceKindName(int AKind);

class TNodeData {
public:
    explicit TNodeData(unsigned char ANodeType, int ACode = -1) : FNodeType(ANodeType), FCode(ACode) {}
    TNodeData(const TNodeData&) = delete;
    TNodeData& operator=(const TNodeData&) = delete;

    unsigned char FNodeType;
    int FCode;
    QString FFile;
    QString FSwitches;
    QString FDescription;
    QString FRunType;
    QString FName;
    QString FCaption;
    QString FAlias;
    QString FIndex;
    QString FRelation;
    QString FDatabase;
    QString FHotKey;
    QString FPicName;
    int FWindowId = 0;
    QString FFieldFrom;
    QString FFieldTo;
    QString FSign;
    QString FValue;
    QString FFieldName;
    QString FActionName;
    QString FActionType;
    bool FEnabled = false;
    QString FPassword;
    bool FActive = false;
    QString FConnectionType;
    QString FLogin;
    QString FParams;
    QString FAuthType;
    QString FScriptBegin;
    QString FScriptEnd;
    bool FIsDetail = false;

    int AddDependence(std::unique_ptr<TDependence> ADependence);
    int AddDependence(unsigned char AKind, const QString& AIdent, const QString& ADescription, QTreeWidgetItem* ANode);
    TDependence* GetDependence(int AIndex) const { return FDependencies.at(size_t(AIndex)).get(); }
    int DependenceCount() const { return int(FDependencies.size()); }
    void ClearDependencies() { FDependencies.clear(); }

    // Run types (exact comparison).
    bool IsWindowRunType() const;
    bool IsInnerWindow() const;
    bool IsInnerStoredProc() const { return FRunType == QLatin1String("Inner.RunStoredProc"); }
    bool IsInnerCallVariable() const { return FRunType == QLatin1String("Inner.CallVariable"); }
    static bool IsWindowRunType(const QString& ARunType);

private:
    std::vector<std::unique_ptr<TDependence>> FDependencies;
};
