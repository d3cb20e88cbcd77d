#pragma once
// Colouring of the script editor's texts: reserved words in bold, strings, comments and
// bracketed names in their colours, environment variables as variable crayons. The highlighter
// paints from a crayon list while the text is typed, without touching the text itself (so
// colouring never counts as an edit).
#include "foundation/search/KvCrayons.h"

#include <QSyntaxHighlighter>

// The crayons of the script editor: reserved words of the script language and of SQL, quoted
// strings, bracketed names, line and block comments.
void KvAddScriptCrayons(TKvCrayons& ACrayons);

class TKvScriptHighlighter : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TKvScriptHighlighter(QTextDocument* ADocument);
    TKvCrayons& Crayons() { return FCrayons; }
    // Colouring on or off; either way the text is painted again.
    void SetPainted(bool AValue);
    bool Painted() const { return FPainted; }

protected:
    void highlightBlock(const QString& AText) override;

private:
    TKvCrayons FCrayons;
    bool FPainted = true;
};
