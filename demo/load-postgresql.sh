#!/usr/bin/env bash
# Loads an SQL script into a PostgreSQL database, by default the demo's order data:
#   demo/load-postgresql.sh [-f SCRIPT.sql] DATABASE
# The database must exist (createdb, in UTF8); the server and the login come from psql's own
# PGHOST, PGPORT, PGUSER and PGPASSWORD (or ~/.pgpass). The script text is read as UTF-8. A script
# written for SQLite (a configuration's own tables, or what `sqlite3 FILE .dump` writes) loads
# without its PRAGMA lines, which PostgreSQL does not know.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script="$here/sql/orders.sql"
if [[ "${1:-}" == "-f" ]]; then
  script=${2:?SQL script after -f}
  shift 2
fi
[[ -r "$script" ]] || { echo "load-postgresql: cannot read $script" >&2; exit 1; }
database=${1:?database, e.g. orders}
command -v psql >/dev/null || { echo "load-postgresql: psql is missing (apt-get install postgresql-client)" >&2; exit 1; }
sed -E '/^[[:space:]]*PRAGMA[[:space:]]/Id' "$script" |
  PGCLIENTENCODING=UTF8 psql -X -q -v ON_ERROR_STOP=1 -d "$database" -f - >/dev/null
echo "Loaded $(basename "$script") into $database"
