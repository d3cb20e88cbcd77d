// kvdata: data technologies, tunnels, connection model, meta sources, links, edit dialog.

#include "data/KvDataLog.h"

Q_LOGGING_CATEGORY(lcKvData, "kv.data")
