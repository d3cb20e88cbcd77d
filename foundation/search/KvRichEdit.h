#pragma once
// The rich editor: a command container around a text edit coloured by crayons, with find, font
// size, open and save (plain text, or RTF for ".rtf" files), insert variable and preview.
#include "foundation/controls/KvContainer.h"
#include "foundation/search/KvCrayons.h"

#include <QFont>

class QTextEdit;

class TKvRichEdit : public TKvContainer {
    Q_OBJECT
public:
    explicit TKvRichEdit(QWidget* AOwner = nullptr);
    ~TKvRichEdit() override;

    void Prepare() override;
    void FormButtons() override;

    QTextEdit* RichEdit() const { return FRichEdit; }
    TKvCrayons& Crayons() { return FCrayons; }
    int FontSizeStep() const { return FFontSizeStep; }
    void SetFontSizeStep(int value) { FFontSizeStep = value; }
    const QFont& DefaultFont() const { return FDefaultFont; }
    bool Painted() const { return FPainted; }
    void SetPainted(bool value);
    QString FileFilter() const { return FFileFilter; }
    void SetFileFilter(const QString& value) { FFileFilter = value; }
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& value) { FDefaultExt = value; }
    QString LastOpenFileName() const { return FLastOpenFileName; }

    // The text as plain text, and its replacement.
    QString Text() const;
    void SetText(const QString& text);

    // The text in a file: RTF when the name ends with ".rtf", else plain text in code page 1251.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);

    void RunFind();
    void RunFindAgain();
    void RunReplace();
    void RunFont();
    void RunFontPlus();
    void RunFontMinus();
    void RunOpenFile();
    void RunSaveFile();
    void RunInsertVariable();
    void RunPreview();
    void RunPainted();
    void RunRepaint();
    void FixFont(const QFont& AFont);

    // The commands of a read-only preview: save, find and find again.
    void FormReadOnlyButtons();

private:
    void FindNext();

    QTextEdit* FRichEdit;
    QString FFindText;
    int FLastFindPosition = 0;
    int FFontSizeStep = 2;
    TKvCrayons FCrayons;
    QFont FDefaultFont;
    bool FPainted = true;
    QString FLastOpenFileName;
    QString FFileFilter = QStringLiteral("Текстовые файлы|*.txt");
    QString FDefaultExt = QStringLiteral("txt");
};

// Shows AText in a modal window with a rich editor (read-only with only save and find when
// AReadOnly); the editor's font, crayons and painting are copied from AKvRichEdit when given.
// Returns the text as it stands when the window closes.
QString KvInputRichText(const QString& AText, bool AReadOnly, TKvRichEdit* AKvRichEdit = nullptr);
