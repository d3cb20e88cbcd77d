#pragma once
// TCubeForm: the OLAP cube window. A data window whose component is the cube component: it loads
// its buttons, data source, link and button timer from the window file, builds the cube over the
// data source, lays it out from the user's saved layout (or the configuration's default copy for
// new users and administrators), runs its configured buttons, answers the data source's named
// query parameters from its link, and saves its settings and layout when it goes.
#include "Platform/KvContainerWindow.h"

class TKvDBCube;

class TCubeForm : public TKvContainerWindow {
    Q_OBJECT
public:
    TCubeForm(QObject* AOwner, const TKvWndowDescription& ADescription);
    ~TCubeForm() override;

    TKvDBCube* Component = nullptr;

    TKvContainer* Container() const override;
    void LoadParameters() override;
    void SaveParameters() override;
    void BuildButtons() override;

    // The layout in the user's copy, section "COMPONENT".
    void LoadCurrentCube();
    void SaveCurrentCube();
    // The layout in the configuration's default copy (administrators write it).
    void LoadDefaultLocal(QObject* Sender);
    void SaveDefaultLocal(QObject* Sender);

    QString DefaultCopyFile() const;
    // Test hook, as in the grid window.
    QString DefaultLocalDir;

protected:
    void FormActivate() override;
    const char* KindName() const override { return "Cube window"; }
    void AfterInitWindow() override;
    void BeforeReload() override;
    void RefreshAfterProcedure() override;

private:
    bool FHasUserCopy = false;
};

// The cube window's kind for the main window's openers.
bool KvRegisterCubeWindow();
