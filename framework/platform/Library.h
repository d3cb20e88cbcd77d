#pragma once
// Shared libraries loaded by name from the program's library folder only (a name with a
// separator or ".." is refused); "x.dll" is tried as "x.so", then "libx.so". Never unloaded.
#include <QString>

class QLibrary;

class TLibrary {
public:
    // Loads (or finds already loaded) the library; ELibraryError "Не удалось загрузить библиотеку
    // %1: %2" on failure.
    static TLibrary Load(const QString& name);

    // The function's address; ELibraryError "В библиотеке %1 нет функции %2" when missing.
    void* Function(const QString& name) const;
    template <typename F>
    F Function(const QString& name) const
    {
        return reinterpret_cast<F>(Function(name));
    }
    // nullptr when missing.
    void* TryFunction(const QString& name) const;

    QString Name() const { return FName; }
    QString FileName() const;

    // The folder libraries come from: KV_LIBRARY_PATH, else SetLibraryFolder, else the program's folder.
    static QString LibraryFolder();
    static void SetLibraryFolder(const QString& folder);

private:
    TLibrary(const QString& name, QLibrary* lib) : FName(name), FLib(lib) {}
    QString FName;
    QLibrary* FLib;
};
