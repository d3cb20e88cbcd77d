#pragma once
// A statement that meets a lost database connection: how it is told and how the statement runs
// once more after the connection is mended, for the meta sources, the stored procedures of the
// windows and the log database alike.
#include <QString>

#include <exception>
#include <functional>

// True for a broken connection: the driver marks it by the server's error codes (network and
// connection errors, shutdowns); the text is the sign only for back ends that give nothing else.
bool KvIsLostConnection(const std::exception& AError);

// Runs AAction; when it meets a lost connection, AReconnect (when given) mends the connection,
// else the connection attaches anew at its next use, and AAction runs once more. A connection that
// AReconnect cannot mend is told as lost, with what the reconnect met.
void KvRunWithReconnect(const std::function<void()>& AAction, const std::function<void()>& AReconnect,
                        const QString& ADatabaseName);
