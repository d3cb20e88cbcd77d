#include "framework/core/Component.h"
#include "framework/core/Published.h"
#include "framework/testsupport/TestSupport.h"

#include <QPointer>

class TBaseTarget : public TComponent {
    Q_OBJECT
public:
    using TComponent::TComponent;
    QStringList Calls;
    void Refresh() { Calls << "Refresh"; }
    void ButtonClick(QObject* sender) { Calls << (sender ? sender->objectName() : QStringLiteral("Refresh")); }
    int Sum(int a, int b) { return a + b; }
    void Fail() { throw EKvException("сбой"); }
};

class TDerivedTarget : public TBaseTarget {
    Q_OBJECT
public:
    using TBaseTarget::TBaseTarget;
    void RunFind() { Calls << "RunFind"; }
    // Overrides the base's published method by name.
    void Refresh() { Calls << "DerivedRefresh"; }
};

KV_PUBLISH(TBaseTarget, Refresh);
KV_PUBLISH(TBaseTarget, Sum);
KV_PUBLISH(TBaseTarget, Fail);
KV_PUBLISH(TDerivedTarget, RunFind);
KV_PUBLISH(TDerivedTarget, Refresh);

class TestComponent : public QObject {
    Q_OBJECT
private slots:
    void ownerFreesComponents()
    {
        QPointer<TComponent> child;
        {
            TComponent owner;
            child = new TComponent(&owner);
            QCOMPARE(child->Owner(), &owner);
            QCOMPARE(owner.ComponentCount(), 1);
            QCOMPARE(owner.Components(0), child.data());
        }
        QVERIFY(child.isNull());
    }

    void names_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("error"); // empty: both names are accepted
        QTest::newRow("distinct") << "Button1" << "Button2" << "";
        QTest::newRow("same without case") << "Grid" << "GRID" << "Компонент с именем 'GRID' уже существует";
        QTest::newRow("cyrillic case") << "Кнопка" << "кнопка" << "Компонент с именем 'кнопка' уже существует";
        QTest::newRow("empty names repeat") << "" << "" << "";
        QTest::newRow("digit first") << "A" << "1abc" << "'1abc' — недопустимое имя компонента";
        QTest::newRow("dot") << "A" << "a.b" << "недопустимое имя компонента";
        QTest::newRow("underscore") << "_a" << "a_1" << "";
    }
    void names()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, error);
        TComponent owner;
        auto a = new TComponent(&owner);
        auto b = new TComponent(&owner);
        a->SetName(first);
        if (error.isEmpty()) {
            b->SetName(second);
            QCOMPARE(b->Name(), second);
        } else {
            KV_EXPECT_THROW(b->SetName(second), EKvException, error);
            QCOMPARE(b->Name(), QString());
        }
        // Renaming a component to its own name in another case is no clash.
        a->SetName(first.toUpper());
        QCOMPARE(a->Name(), first.toUpper());
    }

    void findComponent()
    {
        TComponent owner;
        auto grid = new TComponent(&owner);
        grid->SetName("DBGrid1");
        grid->SetTag(7);
        auto nested = new QObject(grid);
        nested->setObjectName("Column1");
        QCOMPARE(owner.FindComponent("dbgrid1"), grid);
        QCOMPARE(owner.FindComponent("Column1"), nullptr); // only owned ones
        QCOMPARE(FindComponent(&owner, "COLUMN1"), nested); // the free function searches in depth
        QCOMPARE(FindComponent<TComponent>(&owner, "dbGrid1")->Tag(), 7);
        QCOMPARE(owner.FindComponent(""), nullptr);
        QCOMPARE(grid->ClassName(), QStringLiteral("TComponent"));
        KV_EXPECT_THROW(owner.Components(1), EKvException, QStringLiteral("Индекс списка вне границ"));
    }

    void destroyComponents()
    {
        TComponent owner;
        QPointer<TComponent> a = new TComponent(&owner);
        QPointer<TComponent> b = new TComponent(&owner);
        owner.DestroyComponents();
        QVERIFY(a.isNull() && b.isNull());
        QCOMPARE(owner.ComponentCount(), 0);
    }

    void kvBind()
    {
        auto target = new TBaseTarget;
        TNotifyEvent onClick = KvBind(target, &TBaseTarget::ButtonClick);
        std::function<int(int, int)> sum = KvBind(target, &TBaseTarget::Sum);
        onClick(nullptr);
        QCOMPARE(target->Calls, QStringList{"Refresh"});
        QCOMPARE(sum(2, 3), 5);
        delete target;
        onClick(nullptr); // the object is gone: nothing happens
        QCOMPARE(sum(2, 3), 0);
    }

    void publishedCalls()
    {
        TDerivedTarget target;
        auto find = TPublished<void()>::Find(&target, "runfind");
        QVERIFY(find);
        find();
        TPublished<void()>::Find(&target, "REFRESH")(); // the derived class's own entry wins
        QCOMPARE(target.Calls, QStringList({"RunFind", "DerivedRefresh"}));

        // Inherited through the meta-object chain, with its own signature.
        auto sum = TPublished<int(int, int)>::Find(&target, "sum");
        QVERIFY(sum);
        QCOMPARE(sum(20, 22), 42);
        // A name under another signature, or unknown, is not found.
        QVERIFY(!TPublished<void()>::Find(&target, "Sum"));
        QVERIFY(!TPublished<void()>::Find(&target, "Missing"));
        QVERIFY(!TPublished<void()>::Find(nullptr, "Refresh"));
        // A base object does not see the derived class's methods.
        TBaseTarget base;
        QVERIFY(!TPublished<void()>::Find(&base, "RunFind"));

        QCOMPARE(TPublished<void()>::Names(target.metaObject()), QStringList({"Fail", "Refresh", "RunFind"}));
        QVERIFY(TPublished<int(int, int)>::Has(target.metaObject(), "SUM"));

        // Exceptions reach the caller directly.
        KV_EXPECT_THROW(TPublished<void()>::Find(&target, "Fail")(), EKvException, QStringLiteral("сбой"));
    }

    void publishedCallAfterDeath()
    {
        auto target = new TDerivedTarget;
        auto call = TPublished<int(int, int)>::Find(target, "Sum");
        delete target;
        QCOMPARE(call(1, 1), 0);
    }
};

QTEST_GUILESS_MAIN(TestComponent)
#include "tst_component.moc"
