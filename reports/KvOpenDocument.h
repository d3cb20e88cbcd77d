#pragma once
// Showing a document the system has just written. The document is kept whatever the desktop does
// with it: when no program opens it, the user is told where it was saved, never that the run
// failed.
#include <QString>

// Opens APath (resolved) in the desktop's program for its type; when that fails, a warning under
// ACaption says "Документ сохранен в файл: …" and why it could not be opened. True when opened.
bool KvOpenSavedDocument(const QString& APath, const QString& ACaption);
// Opens APath (resolved), a document this run did not write (an output the user chose to keep),
// in the desktop's program; when that fails, a warning under ACaption says that it could not be
// opened and why, and nothing about a save. True when opened.
bool KvOpenExistingDocument(const QString& APath, const QString& ACaption);
