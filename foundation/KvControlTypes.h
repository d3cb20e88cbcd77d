#pragma once
// Event types and host services the foundation controls use.
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QKeySequence>

#include "framework/core/DialogService.h"
#include "framework/core/Events.h"

class QObject;
class QWidget;

// The named pictures of a configuration (the picture store) as the controls see them.
class IKvPictureStore {
public:
    virtual ~IKvPictureStore() = default;
    // Index of the first picture whose name equals AName without regard to case; -1 when none.
    virtual int GetIndexByName(const QString& AName) const = 0;
    // The picture with its transparent colour masked out.
    virtual QPixmap GetPixmap(int AIndex) const = 0;
};

// Where the error window writes its audit record.
class IKvAuditSink {
public:
    virtual ~IKvAuditSink() = default;
    virtual QString UserCaption() const = 0;
    virtual void AddEvent(const QString& AUser, const QString& AAction, const QString& ARunName, QWidget* AForm,
                          int ACodeWindow, const QString& AFormInitCaption, const QString& AData,
                          const QString& ARemark) = 0;
};

// The key of a hot-key text ("F3", "Esc", "Ctrl+F", "Shift+Ctrl+A"); an empty sequence when the
// text names no key.
QKeySequence KvHotKeyToShortCut(const QString& AText);

void KvBeep();

// A picture of the program's resources by name, without regard to case; "NONE" and an empty
// name give an empty picture.
QIcon KvPicture(const QString& AName);

// Converts an edit mask written in Delphi letters ("!99/99/0000;1;_") to a QLineEdit input mask.
QString KvDelphiMaskToQt(const QString& AMask);
