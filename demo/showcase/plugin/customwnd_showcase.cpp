// The showcase's window library "customwnd_showcase". Its one window, ParametersWindow, shows what
// the runtime hands a window library: the window's parameter file (the menu row's "File"), every
// section and key of it, and the note its set-up (Config, the window's "Настроить окно" in admin
// mode) keeps in the section "SHOWCASE_WINDOW" of that file. The form is the library's own; the
// runtime only embeds it.
#include "foundation/KvIniFile.h"
#include "foundation/controls/KvComPanel.h"
#include "framework/core/DialogService.h"
#include "framework/ui/DataText.h"
#include "plugins/contract/KvPluginContract.h"
#include "plugins/contract/ValueListEditor.h"

#include <QDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kProcedure = QStringLiteral("ParametersWindow");
const QString kSection = QStringLiteral("SHOWCASE_WINDOW");
const QString kTitle = QStringLiteral("TITLE");
const QString kNote = QStringLiteral("NOTE");

QLabel* BoldLabel(const QString& AText, QWidget* AParent)
{
    auto* label = new QLabel(AText, AParent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The form: the file's name, its title and note, and its sections with their keys.
QWidget* MakeParametersForm(const QString& AIniFile)
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("frmShowcaseParameters"));
    auto* layout = new QVBoxLayout(form);
    auto* title = BoldLabel(QString(), form);
    title->setObjectName(QStringLiteral("lblTitle"));
    KvMarkDataText(title); // the file's own title
    layout->addWidget(title);
    auto* fields = new QFormLayout;
    auto* file = new QLineEdit(AIniFile, form);
    file->setObjectName(QStringLiteral("edtFileName"));
    file->setReadOnly(true);
    KvMarkDataText(file);
    fields->addRow(QStringLiteral("Файл параметров окна:"), file);
    auto* note = new QLabel(form);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setWordWrap(true);
    KvMarkDataText(note);
    fields->addRow(QStringLiteral("Заметка:"), note);
    layout->addLayout(fields);
    auto* tree = new QTreeWidget(form);
    tree->setObjectName(QStringLiteral("tvParameters"));
    tree->setHeaderLabels({QStringLiteral("Раздел и ключ"), QStringLiteral("Значение")});
    KvMarkDataText(tree);
    layout->addWidget(tree, 1);

    QString titleText = QStringLiteral("Окно библиотеки customwnd_showcase");
    QString noteText = QStringLiteral("не задана (задаётся кнопкой «Настроить окно» в режиме администрирования)");
    try {
        if (AIniFile.isEmpty() || !QFileInfo(AIniFile).isFile()) {
            noteText = QStringLiteral("Файл параметров окна не найден.");
        } else {
            const TKvIniFile ini(AIniFile);
            titleText = ini.ReadString(kSection, kTitle, titleText);
            const QString stored = ini.ReadString(kSection, kNote, QString());
            if (!stored.isEmpty())
                noteText = stored;
            for (const QString& section : ini.ReadSections()) {
                auto* node = new QTreeWidgetItem(tree, {QLatin1Char('[') + section + QLatin1Char(']')});
                for (const QString& key : ini.ReadSection(section))
                    new QTreeWidgetItem(node, {key, ini.ReadString(section, key, QString())});
            }
        }
    } catch (const std::exception& e) {
        noteText = QStringLiteral("Файл параметров окна не прочитан: ") + QString::fromUtf8(e.what());
    }
    title->setText(titleText);
    note->setText(noteText);
    tree->expandAll();
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    return form;
}

} // namespace

KV_PLUGIN_EXPORT int KvPluginInterface()
{
    return KV_PLUGIN_INTERFACE;
}

// The window catalogue: the menu editor offers "showcase.ParametersWindow".
KV_PLUGIN_EXPORT void WindowInfo(TValueListEditor* AList)
{
    if (!AList)
        return;
    AList->InsertRow(kProcedure,
                     QStringLiteral("Окно параметров: показывает файл параметров окна, его разделы и ключи\r"
                                    "и заметку, которую задаёт настройка окна."),
                     true);
}

// The window procedure: the library's form, which the runtime embeds in an MDI window of its own.
extern "C" Q_DECL_EXPORT QWidget* ParametersWindow(QObject*, const QString& AIniFile)
{
    return MakeParametersForm(AIniFile);
}

// The set-up of the window: its note, kept in the window's parameter file. False for a procedure
// the library does not know, so that the runtime says no set-up is provided.
extern "C" Q_DECL_EXPORT bool Config(QObject* AMainForm, const QString& AIniFile, const QString& AProcName)
{
    if (AProcName != kProcedure)
        return false;
    try {
        if (AIniFile.isEmpty()) {
            Dialogs().ShowMessage(QStringLiteral("Не определен файл параметров окна."));
            return true;
        }
        TKvIniFile ini(AIniFile);
        QDialog dialog(qobject_cast<QWidget*>(AMainForm));
        dialog.setObjectName(QStringLiteral("frmShowcaseWindowConfig"));
        dialog.setWindowTitle(QStringLiteral("Настройка окна параметров"));
        auto* layout = new QVBoxLayout(&dialog);
        auto* fields = new QFormLayout;
        auto* note = new QLineEdit(ini.ReadString(kSection, kNote, QString()), &dialog);
        note->setObjectName(QStringLiteral("edtNote"));
        note->setMinimumWidth(360);
        fields->addRow(QStringLiteral("Заметка:"), note);
        layout->addLayout(fields);
        auto* panel = new TKvComPanel(&dialog);
        panel->setObjectName(QStringLiteral("KvComPanel1"));
        panel->SetShowBtnAll(false);
        panel->OnOkClick = [&dialog](QObject*) { dialog.done(mrOk); };
        panel->OnCancelClick = [&dialog](QObject*) { dialog.done(mrCancel); };
        layout->addWidget(panel);
        if (Dialogs().ExecModal(&dialog) == mrOk) {
            ini.WriteString(kSection, kNote, note->text());
            ini.UpdateFile();
        }
    } catch (const std::exception& e) {
        // Nothing leaves the library: its failure is shown as its own.
        Dialogs().ShowMessage(QStringLiteral("Настройка окна не сохранена: ") + QString::fromUtf8(e.what()));
    }
    return true;
}
