#pragma once
// TfrmInfo: the information window of the documentation program: one of four tables (standard
// buttons, procedures for buttons, procedures for menu items, environment actions) or the grid of
// roles by users with a "+" where a user holds a role.
#include <QDialog>

class QStackedWidget;
class QTableWidget;
class QToolButton;
class TClientDataSet;
class TDataSource;
class TKvComPanel;
class TKvDBGrid;
class TfrmMetaDataTree;

class TfrmInfo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInfo(TfrmMetaDataTree* AOwner);

    int ShowStandardButtons();
    int ShowButtonProcedures();
    int ShowMenuProcedures();
    int ShowEnvironmentActions();
    int ShowRolesAndUsers();
    // The rows (among the roles node's children) of the roles of a user.
    QList<int> GetUserRoleRows(int AUserCode) const;

private:
    struct TUi {
        QStackedWidget* pgcInfo = nullptr;
        QWidget* tbsInfo = nullptr;
        QWidget* tbsRoles = nullptr;
        TKvDBGrid* grdInfo = nullptr;
        QTableWidget* RolesGrid = nullptr;
        QToolButton* tbtnTransposeRoles = nullptr;
        TKvComPanel* KvComPanel1 = nullptr;
    };
    TUi FUi;
    TClientDataSet* cdsInfo = nullptr;
    TDataSource* srcInfo = nullptr;

    int ShowTable(const QString& ACaption);
    void tbtnTransposeRolesClick();
    // The height of the header row (the users' names, upwards) and the width of the header column.
    void SetRolesHeaderSizes(int AHeaderRowHeight, int AHeaderColumnWidth);
    TfrmMetaDataTree* FMainForm;
};
