// The screenshot gallery of the documentation program on the demo: the administrator logs in
// through the login window; the main window is photographed with the first entries of each branch
// of the configuration tree chosen, on each page of the node's information, and so is each window
// its commands open (diagnostics, search, roles and users, buttons, menu, the document settings).
// Pictures go to $KV_SHOTS_DIR and are checked like the runtime's.
#include "DemoCopy.h"
#include "ShotDialogs.h"

#include "Common/UlvoApplication.h"
#include "framework/testsupport/TestFolders.h"
#include "zuzoridiziza/MetaDataTree.h"
#include "zuzoridiziza/NodeData.h"
#include "zuzoridiziza/ZuzProgram.h"

#include <QProcess>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

class TestZuzShots : public QObject {
    Q_OBJECT

private slots:
    void gallery()
    {
        TTestFolders folders;
        QString error;
        const QString demo = KvBuildDemoCopy(folders, QStringLiteral(KV_SOURCE_DIR), &error);
        QVERIFY2(!demo.isEmpty(), qPrintable(error));

        TShotDialogs dialogs;
        dialogs.Prefix = QStringLiteral("zuzoridiziza");
        dialogs.AnswerLogin(QStringLiteral("administrator"), QStringLiteral("admin"));
        delete gUlvoApp;
        gUlvoApp = nullptr;
        const QList<QWidget*> atStart = TShotDialogs::TopWindows();
        std::unique_ptr<TfrmMetaDataTree> form(KvStartZuzoridiziza());
        QVERIFY(form);
        form->showNormal();
        form->setGeometry(0, 0, 1280, 900);
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // A window the start-up opened beside the main one (the search).
        QList<QWidget*> others = atStart;
        others << form.get();
        dialogs.ShootNewWindows(others, QStringLiteral("start"));

        // Each branch under the configuration's node, and its first entries two levels down (a
        // menu group and its first window, a variable, a script, a role, a user, a connection).
        auto* tree = form->findChild<QTreeWidget*>(QStringLiteral("trvMetaData"));
        auto* pages = form->findChild<QTabWidget*>(QStringLiteral("pgcNodeInfo"));
        QVERIFY(tree && pages);
        QVERIFY(tree->topLevelItemCount() > 0);
        QList<QTreeWidgetItem*> nodes;
        QTreeWidgetItem* top = tree->topLevelItem(0);
        for (int i = 0; i < top->childCount(); ++i) {
            QTreeWidgetItem* node = top->child(i);
            for (int depth = 0; node && depth < 3; ++depth) {
                nodes << node;
                node->setExpanded(true);
                node = node->childCount() > 0 ? node->child(0) : nullptr;
            }
        }
        QVERIFY(nodes.size() > 6);
        // A button of the first group's windows that opens a window, runs a procedure or sets a
        // variable shows what it does below its properties: one of each.
        QTreeWidgetItem* group = nodes.at(1);
        QSet<int> buttonKinds;
        for (int w = 0; w < group->childCount(); ++w)
            for (int i = 0; i < group->child(w)->childCount(); ++i) {
                QTreeWidgetItem* branch = group->child(w)->child(i);
                for (int j = 0; j < branch->childCount(); ++j) {
                    const TNodeData* d = TfrmMetaDataTree::NodeData(branch->child(j));
                    const int kind = !d || d->FNodeType != nkButton ? 0
                                     : d->IsInnerWindow()          ? 1
                                     : d->IsInnerStoredProc()      ? 2
                                     : d->IsInnerCallVariable()    ? 3
                                                                   : 0;
                    if (kind == 0 || buttonKinds.contains(kind))
                        continue;
                    buttonKinds << kind;
                    branch->setExpanded(true);
                    nodes << branch->child(j);
                }
            }
        // Below the first window every kind of node once: its run parameters, a button of each
        // procedure, the source with its tables, fields and SQL, the links.
        QTreeWidgetItem* window = nodes.at(2);
        QSet<QString> procedures;
        for (int i = 0; i < window->childCount(); ++i) {
            QTreeWidgetItem* branch = window->child(i);
            nodes << branch;
            branch->setExpanded(true);
            for (int j = 0; j < branch->childCount(); ++j) {
                QTreeWidgetItem* leaf = branch->child(j);
                const TNodeData* d = TfrmMetaDataTree::NodeData(leaf);
                const QString kind = QString::number(d ? int(d->FNodeType) : -1) + (d ? d->FRunType : QString());
                if (procedures.contains(kind))
                    continue;
                procedures << kind;
                nodes << leaf;
                leaf->setExpanded(true);
                if (leaf->childCount() > 0)
                    nodes << leaf->child(0);
            }
        }
        for (int n = 0; n < nodes.size(); ++n) {
            tree->setCurrentItem(nodes[n]);
            tree->scrollToItem(nodes[n]);
            dialogs.Context = QStringLiteral("tree-%1").arg(n, 2, 10, QLatin1Char('0'));
            for (int page = 0; page < pages->count(); ++page)
                if (pages->isTabEnabled(page) && pages->isTabVisible(page)) {
                    pages->setCurrentIndex(page);
                    dialogs.Shoot(form.get(), QStringLiteral("page-%1").arg(page));
                }
        }
        for (const char* name : {"actDiagnostic", "actSearch", "actAbout", "actRolesAndUsers", "actStandartButtons",
                                 "actAvailableButtons", "actAvailableMenu", "actAvailableActions", "actTuneReport",
                                 "actDocTune"}) {
            auto* a = form->findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
            QVERIFY2(a, name);
            if (!a->isEnabled())
                continue;
            dialogs.Context = a->objectName().isEmpty() ? a->text() : a->objectName();
            const QList<QWidget*> before = TShotDialogs::TopWindows();
            a->trigger();
            dialogs.ShootNewWindows(before, QStringLiteral("window"));
        }
        dialogs.Context.clear();
        form->close();
        form.reset();
        delete gUlvoApp;
        gUlvoApp = nullptr;
        QVERIFY2(dialogs.Errors.isEmpty(), qPrintable(dialogs.Errors.join(QLatin1Char('\n'))));
        const QStringList findings = dialogs.Findings();
        QVERIFY2(findings.isEmpty(), qPrintable(findings.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestZuzShots)
#include "tst_zuz_shots.moc"
