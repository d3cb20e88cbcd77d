#include "framework/core/Logging.h"

Q_LOGGING_CATEGORY(lcKvCore, "kv.framework.core")
Q_LOGGING_CATEGORY(lcKvText, "kv.framework.text")
Q_LOGGING_CATEGORY(lcKvPlatform, "kv.framework.platform")
Q_LOGGING_CATEGORY(lcKvUi, "kv.framework.ui")
