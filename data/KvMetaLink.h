#pragma once
// The calling end of the parameters between windows: what a menu row or a drill-down button
// passes to the window it opens. The link takes the values from the current record of the
// calling window and writes the parameter text that the called window's TKvExtraLink reads.
// The values of string fields travel as SQL string literals (see KvExtraLink.h).
#include "data/KvExtraLink.h"

class TKvMetaSource;

class TKvMetaParameter : public TKvExtraParameter {
};

class TKvMetaParameters {
public:
    TKvMetaParameters() = default;
    TKvMetaParameters(const TKvMetaParameters&) = delete;
    TKvMetaParameters& operator=(const TKvMetaParameters&) = delete;

    int Count() const { return int(FItems.size()); }
    TKvMetaParameter* Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    // The sign is its word (any of the nine; any other text gives "=").
    TKvMetaParameter* AddMetaParameter(const QString& AParamName, TParameterType AParamType,
                                       const QString& AParamFieldFrom, const QString& AParamFieldTo,
                                       const QString& AParamSign, const QString& AParamValue,
                                       const QString& AParamSwitch);
    // Removes the first parameter of that name (trimmed, upper-cased); false when there is none.
    bool DeleteMetaParameter(const QString& AParamName);
    // Raises "Не найден параметер: " + name.
    TKvMetaParameter* ParameterByName(const QString& AParameterName) const;
    TKvMetaParameter* FindParameter(const QString& AParameterName) const;
    bool IsMetaParameterExists(const QString& AParameterName) const { return FindParameter(AParameterName); }
    void ParamsClear() { FItems.clear(); }
    void Assign(const TKvMetaParameters& ASource);
    void Move(int AFrom, int ATo);

private:
    std::vector<std::unique_ptr<TKvMetaParameter>> FItems;
};

class TKvMetaLink : public TComponent {
    Q_OBJECT
public:
    explicit TKvMetaLink(QObject* AOwner = nullptr);

    TKvMetaParameters& MetaParameters() { return FMetaParameters; }
    const TKvMetaParameters& MetaParameters() const { return FMetaParameters; }
    TKvMetaSource* MetaSource() const { return FMetaSource; }
    void SetMetaSource(TKvMetaSource* ASource) { FMetaSource = ASource; }
    TCallVariableEvent OnVariableEvent;

    // The settings section, without a caption template.
    void LoadFromFile(const QString& AFileName, const QString& ASection);
    void LoadFromIni(TKvIniFile* AIniFile, const QString& ASection);
    void SaveToFile(const QString& AFileName, const QString& ASection);
    void SaveToIni(TKvIniFile* AIniFile, const QString& ASection);

    // The parameter text, parameters separated by CR LF. Reading takes the types from their four
    // words and the signs from the six plain words ("Внутри" reads as "="); an empty text clears.
    QString GetParametersText() const;
    void SetParametersText(const QString& AText);
    QString ParametersText() const { return GetParametersText(); }

    // Runs the editor on a copy; true after OK.
    bool EditLink();

    // FILTER and INFO values from the current record (only those whose switch text is ASwitch
    // when it is given): a string field as a literal, NULL for a null field, else the field text.
    void PrepareParameters(const QString& ASwitch = QString());
    // A SPECIAL parameter for every field of the current record (edit set while editing).
    void AddSpecialParameters();
    void AddOverlayParameters(const QString& AParametersText);
    void AddSelectedField(const QString& AFieldName, const QString& AFieldCaption, const QString& AFieldValue);
    bool HasParametersWithSwitch(const QString& ASwitch) const;
    void ReadOutside();
    // The calling window's own filter and new-record values from the FILTER parameters.
    void Filtering();
    void ActivateParameters();
    bool CheckReady() const;

    // A drill-down in one call: the button's link is read from its section of the window file,
    // filled from the current record, joined by the caller's OVERLAY parameters and, when a
    // column is selected, by "$SelectedFieldName$" and "$SelectedFieldValue$"; the text for the
    // called window is returned and the link is cleared again.
    QString DrillDownText(const QString& AFileName, const QString& AButtonSection, const QString& ACallerParametersText,
                          const QString& ASelectedFieldName = QString(),
                          const QString& ASelectedFieldValue = QString());

private:
    TKvMetaParameters FMetaParameters;
    QPointer<TKvMetaSource> FMetaSource;
};

// The switches the menu link's editor offers ("WORD=description" lines).
const QStringList& KvMetaLinkSwitchLines();
