#pragma once
// While one lives, the save dialogs of the dialog service do not ask on their own whether to
// replace a file that exists: the caller asks that question itself (the template report before
// "Сохранить как...", the report wizard at "Готово"), and the user is asked once.
class TKvReplaceAskedElsewhere {
public:
    TKvReplaceAskedElsewhere();
    ~TKvReplaceAskedElsewhere();
    TKvReplaceAskedElsewhere(const TKvReplaceAskedElsewhere&) = delete;
    TKvReplaceAskedElsewhere& operator=(const TKvReplaceAskedElsewhere&) = delete;

    // True while such a guard lives.
    static bool Active();
};
