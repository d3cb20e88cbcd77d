#include "Common/KvEnvironmentUi.h"

#include "Common/CommonProcedures.h"

#include "foundation/controls/KvDateDlg.h"
#include "foundation/controls/KvComPanel.h"
#include "foundation/controls/KvRangeDlg.h"
#include "foundation/controls/KvRangeDlgEdit.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/text/FormatSettings.h"

#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A list of values to choose from; with editing, lines can be added, changed and deleted.
class TfrmEnvValueList : public QDialog {
public:
    TfrmEnvValueList(const QString& caption, const QStringList& list, int index, bool allowEdit)
    {
        setObjectName(QStringLiteral("frmKvStringsDialog"));
        setWindowTitle(caption);
        auto* layout = new QVBoxLayout(this);
        auto* row = new QHBoxLayout;
        List = new QListWidget(this);
        List->setObjectName(QStringLiteral("lbValues"));
        List->addItems(list);
        if (index >= 0 && index < list.size())
            List->setCurrentRow(index);
        row->addWidget(List);
        if (allowEdit) {
            auto* side = new QVBoxLayout;
            auto add = [&](const char* name, const QString& caption, auto fn) {
                auto* b = new QPushButton(caption, this);
                b->setObjectName(QLatin1String(name));
                connect(b, &QPushButton::clicked, this, [fn] { KvGuard(fn); });
                side->addWidget(b);
            };
            add("btnAdd", QStringLiteral("Добавить"), [this] {
                QString value;
                if (Dialogs().InputQuery(windowTitle(), QStringLiteral("Значение"), value)) {
                    List->addItem(value);
                    List->setCurrentRow(List->count() - 1);
                }
            });
            add("btnEdit", QStringLiteral("Изменить"), [this] {
                if (QListWidgetItem* it = List->currentItem()) {
                    QString value = it->text();
                    if (Dialogs().InputQuery(windowTitle(), QStringLiteral("Значение"), value))
                        it->setText(value);
                }
            });
            add("btnDelete", QStringLiteral("Удалить"), [this] { delete List->currentItem(); });
            side->addStretch();
            row->addLayout(side);
        }
        layout->addLayout(row);
        layout->addWidget(new TKvComPanel(this));
    }
    QStringList Lines() const
    {
        QStringList out;
        for (int i = 0; i < List->count(); ++i)
            out << List->item(i)->text();
        return out;
    }
    QListWidget* List;
};

} // namespace

IKvEnvironmentUi* KvEnvironmentDialogs()
{
    static TKvEnvironmentDialogs dialogs;
    return &dialogs;
}

bool TKvEnvironmentDialogs::YesNo(const QString& text)
{
    return KvAskOkCancel(text);
}

bool TKvEnvironmentDialogs::InputString(const QString& caption, const QString& prompt, QString& value)
{
    return Dialogs().InputQuery(caption, prompt, value);
}

bool TKvEnvironmentDialogs::InputFileName(QString& value)
{
    const QFileInfo info(value);
    const QString file = Dialogs().SaveFileName(QStringLiteral("Все файлы|*.*"), value.isEmpty() ? QString() : info.path(),
                                                QString(), info.fileName());
    if (file.isEmpty())
        return false;
    value = file;
    return true;
}

bool TKvEnvironmentDialogs::InputDirectory(const QString& caption, QString& value)
{
    const QString folder = Dialogs().SelectFolder(caption, value);
    if (folder.isEmpty())
        return false;
    value = folder;
    return true;
}

bool TKvEnvironmentDialogs::InputDate(QString& value)
{
    TKvDateDialog dialog;
    TDateTime date = 0;
    if (!TryStrToDateTime(value, date))
        date = Now();
    dialog.SetDate(date);
    dialog.SetUseTime(true);
    if (!dialog.Execute())
        return false;
    value = DateTimeToStr(dialog.Date());
    return true;
}

bool TKvEnvironmentDialogs::InputRange(QString& begin, QString& end, QString& rangeText)
{
    TKvRangeDialog dialog;
    dialog.SetRangeType(TRangeTypeSet::Any);
    dialog.SetDateBegin(begin);
    dialog.SetDateEnd(end);
    if (!KvEditRange(dialog))
        return false;
    begin = dialog.DateBegin();
    end = dialog.DateEnd();
    rangeText = dialog.RangeStr();
    return true;
}

IKvEnvironmentUi::TListResult TKvEnvironmentDialogs::ChooseFromList(const QString& caption, QStringList& list,
                                                                   int& index, bool allowEdit)
{
    TfrmEnvValueList form(caption, list, index, allowEdit);
    const int result = Dialogs().ExecModal(&form);
    list = form.Lines();
    if (result != mrOk || !form.List->currentItem())
        return lrClosed;
    index = form.List->currentRow();
    return lrChosen;
}
