#pragma once
// The library part of the button catalogue: every library of the program's library folder ("dll")
// that lists its button procedures (ProceduresInfo, class "ANYONE") or its windows (WindowInfo,
// class "TKvMenuConfig") adds one entry per listed row, nicknamed library "." name. Libraries
// that fail to load, list nothing, or are not built for this contract version are skipped; every library
// loaded stays loaded.
#include <QString>

class TKvButtonsConfigItems;

// Scans the library folder (TLibrary::LibraryFolder) in file-name order.
void KvAssistExternalProcedures(TKvButtonsConfigItems& ADestination);
