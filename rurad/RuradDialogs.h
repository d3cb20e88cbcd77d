#pragma once
// The dialogs that the settings window opens for the connections and the mail settings. The window
// reaches them only through these calls, so that each dialog can be built and replaced on its own.
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TKvConnectionList;
class TKvIniFile;

// The connection list dialog over AList; true when the user confirmed it. ASave writes the edited
// list from the dialog's OK, which keeps the dialog open when it fails.
bool RuradEditConnections(TKvConnectionList* AList, QWidget* AOwner,
                          const std::function<void(const TKvConnectionList* AEdited)>& ASave = {});

// The mail settings of section "EMAILBOX", kept in memory between loading and saving.
class IRuradMailSettings {
public:
    virtual ~IRuradMailSettings() = default;
    virtual void LoadFromFile(const QString& AFileName, const QString& ASection) = 0;
    virtual void SaveToFile(const QString& AFileName, const QString& ASection) = 0;
    // The section into a settings file the caller writes with its other sections.
    virtual void SaveToIni(TKvIniFile* AIni, const QString& ASection) = 0;
    // The mail settings dialog; true when confirmed (nothing is written to disk here).
    virtual bool EditComponent(QWidget* AOwner) = 0;
};
IRuradMailSettings* RuradCreateMailSettings();
