#include "Platform/KvWindowParameters.h"

#include "Platform/KvDBGridSource.h"
#include "foundation/KvIniFile.h"

namespace {

QString TrimControls(const QString& s)
{
    int b = 0;
    int e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

const QStringList& TypeWords()
{
    static const QStringList w{QStringLiteral("FILTER"), QStringLiteral("INFO"), QStringLiteral("SPECIAL"),
                               QStringLiteral("OVERLAY")};
    return w;
}

const QStringList& SignWords()
{
    static const QStringList w{QStringLiteral("="),      QStringLiteral(">"),  QStringLiteral("<"),
                               QStringLiteral("<>"),     QStringLiteral(">="), QStringLiteral("<="),
                               QStringLiteral("Внутри"), QStringLiteral("Внутри слева"),
                               QStringLiteral("Внутри справа")};
    return w;
}

QString TypeWord(const QString& s)
{
    return TypeWords().contains(s) ? s : QStringLiteral("FILTER");
}

QString SignWord(const QString& s)
{
    return SignWords().contains(s) ? s : QStringLiteral("=");
}

} // namespace

void TKvWindowParameters::SetParametersText(const QString& AText)
{
    Items.clear();
    QString rest = AText;
    auto cut = [&rest]() {
        const int tab = rest.indexOf(QLatin1Char('\t'));
        QString item;
        if (tab < 0) {
            item = rest;
            rest.clear();
        } else {
            item = rest.left(tab);
            rest = rest.mid(tab + 1);
        }
        return TrimControls(item);
    };
    while (rest.contains(QLatin1Char('\t'))) {
        TKvWindowParameter p;
        p.Name = cut();
        p.Type = TypeWord(cut());
        p.FieldFrom = cut();
        p.FieldTo = cut();
        p.Sign = SignWord(cut());
        p.Value = cut();
        p.Switch = cut();
        Items.append(p);
    }
}

QString TKvWindowParameters::ParametersText() const
{
    QString r;
    for (const TKvWindowParameter& p : Items) {
        if (!r.isEmpty())
            r += QChar(15);
        r += QLatin1Char(' ') + p.Name.trimmed();
        for (const QString& item : {p.Type, p.FieldFrom, p.FieldTo, p.Sign, p.Value, p.Switch})
            r += QStringLiteral(" \t ") + item.trimmed();
        r += QStringLiteral(" \t");
    }
    return r;
}

void TKvWindowParameters::LoadFromIni(TKvIniFile* AIniFile, const QString& ASection)
{
    Items.clear();
    if (!AIniFile)
        return;
    int count = AIniFile->ReadInteger(ASection, QStringLiteral("PARAM_COUNT"), 0);
    if (count == 0)
        count = AIniFile->ReadInteger(ASection, QStringLiteral("PARAM_NAME_Lines"), 0);
    auto key = [&](const char* word, int i, const QString& def = QString()) {
        return AIniFile->ReadString(ASection, QString::fromLatin1(word) + QStringLiteral("_Line_") + QString::number(i),
                                    def);
    };
    for (int i = 0; i < count; ++i) {
        TKvWindowParameter p;
        p.Name = key("PARAM_NAME", i);
        p.Type = TypeWord(key("PARAM_TYPE", i));
        p.FieldFrom = key("PARAM_FIELDFROM", i);
        p.FieldTo = key("PARAM_FIELDTO", i);
        p.Sign = SignWord(key("PARAM_SIGN", i, QStringLiteral("=")));
        p.Value = key("PARAM_VALUE", i);
        p.Switch = key("PARAM_SWITCH", i);
        Items.append(p);
    }
}

void TKvWindowParameters::ReadOutside(const std::function<QString(const QString&)>& AVariable)
{
    for (TKvWindowParameter& p : Items) {
        if (AVariable && KvSwitchOn(p.Switch, QStringLiteral("APP_VARIABLE")))
            p.Value = AVariable(p.FieldFrom.trimmed());
        if (KvSwitchOn(p.Switch, QStringLiteral("INPUT_WINDOW")))
            continue;
        if (KvSwitchOn(p.Switch, QStringLiteral("IFEMPTY")) && p.Value.trimmed().isEmpty())
            p.Value = KvSwitchValue(p.Switch, QStringLiteral("IFEMPTY"));
        else if (KvSwitchOn(p.Switch, QStringLiteral("DEFAULT")))
            p.Value = KvSwitchValue(p.Switch, QStringLiteral("DEFAULT"));
    }
}

bool TKvWindowParameters::FindValue(const QString& AName, QString& AValue) const
{
    bool found = false;
    const QString name = AName.trimmed().toUpper();
    for (const TKvWindowParameter& p : Items)
        if (p.Name.trimmed().toUpper() == name) {
            AValue = p.Value;
            found = true;
        }
    return found;
}
