#pragma once
// TPlanForm: the planning window. A data window whose component is the plan grid component: it
// loads its buttons, data source, link, planning settings and button timer from the window file,
// opens the plan records, builds its configured buttons over the component, runs their
// procedures, shows the component's progress in the main window's status bar and writes its
// settings back when it goes.
#include "Platform/KvContainerWindow.h"

#include <optional>

class TKvDBPlanGrid;

class TPlanForm : public TKvContainerWindow {
    Q_OBJECT
public:
    TPlanForm(QObject* AOwner, const TKvWndowDescription& ADescription);
    ~TPlanForm() override;

    TKvDBPlanGrid* Component = nullptr;

    TKvContainer* Container() const override;
    void LoadParameters() override;
    void SaveParameters() override;
    void BuildButtons() override;

    void ComponentStartProgress(QObject* Sender);
    void ComponentEndProgress(QObject* Sender);
    void ComponentProcess(QObject* Sender, int ACurrent, int AMax, const QString& AMessage);
    void AfterInsertPlan(TDataSet* ADataSet);
    // As every container window runs them, but a failed "Inner.ReloadWindow" is reported in an
    // error window of its own.
    void RunInternalMethod(const QString& AClassName, const QString& AMethodName, const QString& AButtonID,
                           QObject* Sender) override;
    // Typed plan cells are asked about first ("Сохранить изменения?"), then the button settings.
    bool AskToKeepWork() override;
    QStringList DropUnsavedWork() override;

protected:
    void FormActivate() override;
    // The typed plan is asked about before the window closes; "Отмена" keeps it open.
    void FormClose(TCloseAction& Action) override;
    const char* KindName() const override { return "Plan window"; }
    void RefreshAfterProcedure() override;

private:
    bool ReadLink();
    void LoadPlanSettings();
    // What the planning settings write into a file of their own: the close writes them into the
    // window file only when this differs from what was read.
    QByteArray PlanSettingsImage() const;

    std::optional<QByteArray> FLoadedPlan;
};

// The plan window's kind for the main window's openers.
bool KvRegisterPlanWindow();
