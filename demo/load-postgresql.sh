#!/usr/bin/env bash
# Loads the demo's order data into a PostgreSQL database:
#   demo/load-postgresql.sh DATABASE
# The database must exist (createdb, in UTF8); the server and the login come from psql's own
# PGHOST, PGPORT, PGUSER and PGPASSWORD (or ~/.pgpass). The script text is read as UTF-8.
set -euo pipefail
database=${1:?database, e.g. orders}
here=$(cd "$(dirname "$0")" && pwd)
command -v psql >/dev/null || { echo "load-postgresql: psql is missing (apt-get install postgresql-client)" >&2; exit 1; }
PGCLIENTENCODING=UTF8 psql -X -q -v ON_ERROR_STOP=1 -d "$database" -f "$here/sql/orders.sql" >/dev/null
echo "Loaded the demo data into $database"
