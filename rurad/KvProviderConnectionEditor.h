#pragma once
// The dialog "Подключение к провайдеру" that builds the connection string of a "CORVEX"
// connection ("ProgID=...; ServerName=...; Remote=True|False") and lists the installed
// providers by the search criteria of the connection list, which "Критерий поиска библиотек
// провайдеров" edits.
#include <QComboBox>
#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QToolButton;
class TKvComPanel;
class TKvConnectionList;

// A combo box that tells before its list drops down; the list stays closed when the handler
// answers false.
class TKvDropDownComboBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<bool()> OnDropDown;
    void showPopup() override;
};

class TfrmProviderConnectionEditor : public QDialog {
    Q_OBJECT
public:
    // AConnections: the list whose search criteria the dialog reads and changes (may be null:
    // the defaults are used).
    explicit TfrmProviderConnectionEditor(TKvConnectionList* AConnections, QWidget* AParent = nullptr);

    QString GetConnectionString() const;
    // Exactly three items (split at ";" and blanks, quotes kept whole) fill the controls;
    // anything else leaves them as they are. The server edit follows "Удалённый" in any case.
    void SetConnedctionString(const QString& AValue);

    // Fills the ProgID list from the registry (local, or the remote computer's service).
    void cbxProgIDDropDown();

private:
    struct TUi {
        TKvDropDownComboBox* cbxProgID = nullptr;
        QToolButton* btnEditProviderRetrievalCriteria = nullptr;
        QCheckBox* cbxRemote = nullptr;
        QLineEdit* edtServerName = nullptr;
        TKvComPanel* KvComPanel1 = nullptr;
    };
    TUi FUi;

    void cbxRemoteClick();
    void btnEditProviderRetrievalCriteriaClick();
    void FollowRemote();
    TKvConnectionList* FConnections;
};

class TfrmProviderRetrievalCriteriaEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProviderRetrievalCriteriaEditor(QWidget* AParent = nullptr);

    // The list's three criteria into the edits, and the edits' texts back into the list.
    void ShowCriteria(const TKvConnectionList& AConnections);
    void TakeCriteria(TKvConnectionList& AConnections) const;

private:
    struct TUi {
        QLineEdit* edtRegKey = nullptr;
        QLineEdit* edtRegName = nullptr;
        QLineEdit* edtRegValue = nullptr;
        TKvComPanel* KvComPanel1 = nullptr;
    };
    TUi FUi;
};

// The provider dialog over AConnectionString; true and the new string on OK.
bool KvEditProviderConnection(QString& AConnectionString, TKvConnectionList* AConnections, QWidget* AParent = nullptr);
// The three criteria of the list in their dialog; true and the list changed on OK.
bool KvEditProviderRetrievalCriteria(TKvConnectionList* AConnections, QWidget* AParent = nullptr);
// The items of a connection string as the dialog splits it.
QStringList KvSplitProviderConnectionString(const QString& AText);
