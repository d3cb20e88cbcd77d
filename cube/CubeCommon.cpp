#include "cube/CubeCommon.h"

#include "Common/UlvoApplication.h"
#include "foundation/TsIniFile.h"
#include "framework/core/Application.h"
#include "framework/core/DialogService.h"
#include "framework/platform/Shell.h"
#include "framework/core/LongOperation.h"
#include "framework/text/TextCompare.h"

#include <QAction>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

void CubeIndexError(qint64 index)
{
    throw ECubeError(CubeFormat(CubeTexts().SerrIndexOutOfBounds, {QString::number(index)}));
}

void CubeInvalidFieldName(const QString& name)
{
    throw ECubeError(CubeFormat(CubeTexts().SerrInvalidFieldName, {name}));
}

QString CubeFormat(const QString& text, const QStringList& args)
{
    QString result;
    int arg = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar k = text.at(i + 1);
            if (k == QLatin1Char('%')) {
                result += c;
                ++i;
                continue;
            }
            if (k == QLatin1Char('s') || k == QLatin1Char('d')) {
                result += arg < args.size() ? args.at(arg) : QString();
                ++arg;
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

QStringList TCubeDimensions::Names() const
{
    QStringList names;
    for (int i = 0; i < Count(); ++i)
        names << Items(i)->FieldName();
    return names;
}

TCubeDimension* TCubeDimensions::AddName(const QString& fieldName)
{
    TCubeDimension* d = Add();
    d->SetFieldName(fieldName);
    return d;
}

void TCubeCase::Assign(const TCubeCase& source) { *this = source; }

TCubeCase* TCubeCases::AddCase(const QString& fieldName, TAggregationType aggregation)
{
    TCubeCase* c = Add();
    c->SetFieldName(fieldName);
    c->SetAggregationType(aggregation);
    return c;
}

void TCubeDimensionFilter::SetAcceptValues(const QStringList& values)
{
    FAcceptValues = values;
    std::stable_sort(FAcceptValues.begin(), FAcceptValues.end(),
                     [](const QString& a, const QString& b) { return KvCompareText(a, b) < 0; });
}

bool TCubeDimensionFilter::Accepts(const QString& value) const
{
    // The list is sorted by the same order: a binary search, then the neighbours equal up to case.
    auto it = std::lower_bound(FAcceptValues.begin(), FAcceptValues.end(), value,
                               [](const QString& a, const QString& b) { return KvCompareText(a, b) < 0; });
    return it != FAcceptValues.end() && KvCompareText(*it, value) == 0;
}

void TCubeDimensionFilter::Assign(const TCubeDimensionFilter& source)
{
    FFieldName = source.FFieldName;
    FAcceptValues = source.FAcceptValues;
}

int TCubeDimensionFilters::ItemIndex(const QString& DimensionName) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->FieldName() == DimensionName)
            return i;
    return -1;
}

bool TCubeCaseFilter::Passes(double f) const
{
    switch (FFilterType) {
    case ftInterval:
        return FMin <= f && f <= FMax;
    case ftLess:
        return f < FMin;
    case ftGreate:
        return f > FMin;
    case ftEqual:
        return f == FMin;
    case ftNotEqual:
        return f != FMin;
    case ftLessOrEqual:
        return f <= FMin;
    case ftGreateOrEqual:
        return f >= FMin;
    case ftTopN:
    case ftBottomN:
        return true;
    }
    return true;
}

TCubeTexts& CubeTexts()
{
    static TCubeTexts texts;
    static const bool registered = [] {
        TsLocalization()->RegisterReadLocProc(&ReadCubeCommonLocalization);
        return true;
    }();
    Q_UNUSED(registered);
    return texts;
}

void ReadCubeCommonLocalization(TTsLangFile* ALangFile, const QString& ASection, const QString& AKeyPrefix)
{
    if (!ALangFile)
        return;
    TCubeTexts& t = CubeTexts();
    const QString section = ASection.isEmpty() ? QStringLiteral("CubeCommon") : ASection;
    const auto read = [&](QString& text, const char* key, bool prefixed = true) {
        text = ALangFile->ReadMessage(section, (prefixed ? AKeyPrefix : QString()) + QLatin1String(key), text);
    };
    read(t.SaxsTrendTitle, "axsTrendTitle");
    read(t.SerrInvalidFieldName, "errInvalidFieldName");
    read(t.SerrIndexOutOfBounds, "errIndexOutOfBounds");
    read(t.SerrInvalidCaseCount, "errInvalidCaseCount");
    read(t.SerrCubeSourceNotAssigned, "errCubeSourceNotAssigned");
    read(t.SerrTooManyDimensions, "errTooManyDimensions");
    read(t.SerrDataSetNotAssigned, "errDataSetNotAssigned");
    read(t.ScllEmptyField, "cllEmptyField");
    read(t.ScllResult, "cllResult");
    read(t.SmsgCubeAggNoCases, "msgCubeAggNoCases");
    read(t.ScolCubeSelectorCasesCaption, "colCubeSelectorCases.Caption");
    read(t.SinfCubeSelectorDimensionNone, "infCubeSelectorDimensionNone");
    read(t.SlblCubeSelectorIntervalMinCaption, "lblCubeSelectorIntervalMin.Caption");
    read(t.SlblCubeSelectorIntervalMaxCaption, "lblCubeSelectorIntervalMax.Caption");
    read(t.SlblCubeSelectorMinCaption, "lblCubeSelectorMin.Caption");
    read(t.SinfCellDetail, "infCellDetail", false);
}

TCubeProgress::TCubeProgress(QObject* window, QObject* sender, const TCubeProgressEvent& event, const QString& text)
    : FSender(sender), FEvent(event), FText(text)
{
    FOperation = TLongOperation::Running(window);
    if (!FOperation) {
        FOwn = std::make_unique<TLongOperation>(window, text);
        FOperation = FOwn.get();
    }
}

TCubeProgress::~TCubeProgress() = default;

void TCubeProgress::DoStep(qint64 current, qint64 max)
{
    if (FEvent)
        FEvent(FSender, current, max, FText);
    FOperation->Step(current, max, FText);
}

QBoxLayout* CubeClientLayout(QWidget* AContainer)
{
    auto* box = qobject_cast<QBoxLayout*>(AContainer->layout());
    if (!box) {
        box = new QVBoxLayout(AContainer);
        box->setContentsMargins(0, 0, 0, 0);
        return box;
    }
    if (box->count() > 0 && box->itemAt(box->count() - 1)->spacerItem())
        delete box->takeAt(box->count() - 1);
    return box;
}

const QString& CubeSourceNotSetText()
{
    static const QString text = QStringLiteral("Не указан источник.");
    return text;
}

QString CubeHelpDocument(int ATopic)
{
    if (!gUlvoApp || gUlvoApp->HelpFile().isEmpty())
        return QString();
    const QFileInfo file(gUlvoApp->HelpFilePath());
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    const QString topic =
        file.path() + QLatin1Char('/') + file.completeBaseName() + QLatin1Char('_') + QString::number(ATopic) + suffix;
    if (QFileInfo(topic).isFile())
        return topic;
    return file.isFile() ? file.filePath() : QString();
}

void CubeSetHelpTopic(QWidget* AForm, int ATopic)
{
    auto* help = new QAction(AForm);
    help->setObjectName(QStringLiteral("actHelp"));
    help->setShortcut(QKeySequence(Qt::Key_F1));
    help->setShortcutContext(Qt::WindowShortcut);
    AForm->addAction(help);
    QObject::connect(help, &QAction::triggered, AForm, [ATopic] {
        if (!gUlvoApp)
            return;
        const QString document = CubeHelpDocument(ATopic);
        if (document.isEmpty()) {
            Dialogs().ShowMessage(QStringLiteral("Файл не найден: ") + gUlvoApp->HelpFilePath());
            return;
        }
        try {
            Shell().OpenDocument(document);
        } catch (const std::exception& e) {
            Application()->HandleException(e);
        }
    });
}
