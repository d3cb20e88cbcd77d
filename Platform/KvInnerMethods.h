#pragma once
// The "Inner" button methods of a window kind as one table: each method's name with its handler
// and its flags. A window runs a button's inner method through its table, and the lists of
// names it needs (the window kinds a drill-down opens, the methods of one grid) come from the same
// table, so a method is named once.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <vector>

// One press of an inner method's button.
struct TKvInnerCall {
    // The method's name (as the button's procedure "Inner.<Name>" gives it).
    QString Name;
    // The button's section of the window file ("BUTTON_ID<code>").
    QString ButtonID;
    QObject* Sender = nullptr;
    // A button of the detail grid (master-detail window).
    bool Detail = false;
};

enum TKvInnerFlag : unsigned {
    // Opens another window with the current record's parameters (the name is the window kind).
    ifDrillDown = 1u << 0,
    // A published method of the window, run by its name.
    ifPublished = 1u << 1,
    // In a window of two grids: a method of the master's buttons, of the detail's buttons.
    ifMaster = 1u << 2,
    ifDetail = 1u << 3,
};

template <class TWindow>
class TKvInnerMethods {
public:
    using THandler = std::function<void(TWindow& AWindow, const TKvInnerCall& ACall)>;
    struct TMethod {
        QString Name;
        unsigned Flags = 0;
        THandler Run;
    };

    TKvInnerMethods() = default;

    // Methods of the names AFlags and AHandler (in that order).
    TKvInnerMethods& Add(std::initializer_list<const char*> ANames, unsigned AFlags, const THandler& AHandler)
    {
        for (const char* name : ANames)
            FMethods.push_back({QString::fromLatin1(name), AFlags, AHandler});
        return *this;
    }
    TKvInnerMethods& Add(const QStringList& ANames, unsigned AFlags, const THandler& AHandler)
    {
        for (const QString& name : ANames)
            FMethods.push_back({name, AFlags, AHandler});
        return *this;
    }

    // The method of that name (case counts) having every flag of AFlags; nullptr for none.
    const TMethod* Find(const QString& AName, unsigned AFlags = 0) const
    {
        for (const TMethod& m : FMethods)
            if (m.Name == AName && (m.Flags & AFlags) == AFlags)
                return &m;
        return nullptr;
    }

    // The names of the methods having every flag of AFlags, in table order.
    QStringList Names(unsigned AFlags = 0) const
    {
        QStringList r;
        for (const TMethod& m : FMethods)
            if ((m.Flags & AFlags) == AFlags)
                r << m.Name;
        return r;
    }

    // Runs ACall's method when the table has it with AFlags; false when it has not (nothing ran).
    bool Run(TWindow& AWindow, const TKvInnerCall& ACall, unsigned AFlags = 0) const
    {
        const TMethod* m = Find(ACall.Name, AFlags);
        if (!m)
            return false;
        m->Run(AWindow, ACall);
        return true;
    }

private:
    std::vector<TMethod> FMethods;
};
