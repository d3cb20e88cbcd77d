#pragma once
// The columns of a data grid: which fields show, with which title, width and editor.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDataSet;
class TField;

enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };

class TColumnTitle {
public:
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& v) { FCaption = v; }

private:
    QString FCaption;
};

class TColumn {
public:
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& v) { FFieldName = v; }
    TColumnTitle& Title() { return FTitle; }
    const TColumnTitle& Title() const { return FTitle; }
    // Width in characters; 0 takes the field's DisplayWidth.
    int Width() const { return FWidth; }
    void SetWidth(int v) { FWidth = v; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool v) { FVisible = v; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }
    const QStringList& PickList() const { return FPickList; }
    void SetPickList(const QStringList& v) { FPickList = v; }
    TColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
    void SetButtonStyle(TColumnButtonStyle v) { FButtonStyle = v; }
    // Invalid colour / unset font: the grid's own.
    const QColor& Color() const { return FColor; }
    void SetColor(const QColor& v) { FColor = v; }
    bool HasFont() const { return FHasFont; }
    const QFont& Font() const { return FFont; }
    void SetFont(const QFont& v) { FFont = v; FHasFont = true; }

    // The column's field in a data set (nullptr when absent).
    TField* Field(const TDataSet* dataSet) const;
    // The caption: the title, else the field's DisplayLabel, else the field name.
    QString Caption(const TDataSet* dataSet) const;
    int CharWidth(const TDataSet* dataSet) const;

private:
    QString FFieldName;
    TColumnTitle FTitle;
    int FWidth = 0;
    bool FVisible = true;
    bool FReadOnly = false;
    QStringList FPickList;
    TColumnButtonStyle FButtonStyle = cbsAuto;
    QColor FColor;
    QFont FFont;
    bool FHasFont = false;
};

// The column list. Empty means the data set's visible fields.
class TDBGridColumns {
public:
    TColumn& Add();
    TColumn& Add(const QString& fieldName, const QString& caption = {}, int width = 0);
    int Count() const { return int(FItems.size()); }
    TColumn& Items(int i) { return *FItems.at(size_t(i)); }
    const TColumn& Items(int i) const { return *FItems.at(size_t(i)); }
    TColumn& operator[](int i) { return Items(i); }
    void Delete(int i);
    void Clear() { FItems.clear(); }
    void Move(int from, int to);
    int IndexOf(const QString& fieldName) const; // without case; -1 when absent
    // One column per visible field of the data set.
    void RebuildColumns(const TDataSet* dataSet);
    std::function<void()> OnChange; // the model re-reads its layout

private:
    std::vector<std::unique_ptr<TColumn>> FItems;
};

// Pixels of a width in characters: characters x the width of "0" + 4.
int GridCharsToPixels(int chars, const QFont& font);

class QHeaderView;
// The width a header section needs for ATitle whole, also in the bold that a header highlighting
// its sections draws the current column's title in.
int HeaderTitlePixels(const QHeaderView* AHeader, const QString& ATitle);
