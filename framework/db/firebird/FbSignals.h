#pragma once
// The Firebird client library and the signals that end a program.

// The client library answers SIGTERM, SIGINT and SIGHUP by closing every attachment of the
// process at once. A program that ends in order on those signals itself (its finish scripts
// still reach the server) has the library refuse that shutdown; the library is otherwise left as
// it is. Called again, it does nothing more.
void KvFbKeepAttachmentsOnSignals();
