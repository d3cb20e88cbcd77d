#pragma once
// The logging categories: one per layer and one per data back end, all named here, so that one
// rule switches a part on or off, e.g. QT_LOGGING_RULES="kv.data.debug=true;kv.db.firebird.*=true".
//
//   kv.framework.core      lcKvCore        components, exceptions, the application, dialogs
//   kv.framework.text      lcKvText        code pages, formats
//   kv.framework.platform  lcKvPlatform    paths, the shell, system services
//   kv.framework.ui        lcKvUi          the framework's widgets and pictures
//   kv.framework.db        lcDb            the data sets, the BDE databases, transaction guards
//   kv.db.firebird         lcFirebird      the Firebird back end: connections, IBX, the IBX technology
//   kv.db.qtsql            lcQtSql         SQLite and ODBC through Qt SQL, and ADO over them
//   kv.foundation          lcKvFoundation  settings files, text and SQL utilities, controls, search
//   kv.common              lcKvCommon      application object, security, login, audit log
//   kv.data                lcKvData        data technologies, connections, meta sources
//   kv.reports             lcKvReports     template reports, the office engine, the export wizard
//   kv.plugins             lcKvPlugins     the plug-in libraries
//   kv.cube                lcKvCube        charts and the OLAP cube
//   kv.platform            lcKvRuntime     the runtime program (Platform/)
//   kv.zuzoridiziza        lcKvDocs        the documentation program
//
// The script interpreter and the configuration program report to their users and log nothing.
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcKvCore)
Q_DECLARE_LOGGING_CATEGORY(lcKvText)
Q_DECLARE_LOGGING_CATEGORY(lcKvPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcKvUi)
Q_DECLARE_LOGGING_CATEGORY(lcDb)
Q_DECLARE_LOGGING_CATEGORY(lcFirebird)
Q_DECLARE_LOGGING_CATEGORY(lcQtSql)
Q_DECLARE_LOGGING_CATEGORY(lcKvFoundation)
Q_DECLARE_LOGGING_CATEGORY(lcKvCommon)
Q_DECLARE_LOGGING_CATEGORY(lcKvData)
Q_DECLARE_LOGGING_CATEGORY(lcKvReports)
Q_DECLARE_LOGGING_CATEGORY(lcKvPlugins)
Q_DECLARE_LOGGING_CATEGORY(lcKvCube)
Q_DECLARE_LOGGING_CATEGORY(lcKvRuntime)
Q_DECLARE_LOGGING_CATEGORY(lcKvDocs)
