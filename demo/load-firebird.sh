#!/usr/bin/env bash
# Creates a Firebird database and loads an SQL script into it, by default the demo's order data:
#   demo/load-firebird.sh [-f SCRIPT.sql] host/port:/path/orders.fdb [user] [password]
# The user and password default to ISC_USER and ISC_PASSWORD. The database is created in
# WIN1251; the script text is read as UTF-8. A script written for SQLite (a configuration's own
# tables, or what `sqlite3 FILE .dump` writes) loads with SQLite's own forms changed on the way:
# its PRAGMA and "BEGIN TRANSACTION" lines are dropped, and "NOT NULL DEFAULT value" becomes
# "DEFAULT value NOT NULL", the order Firebird takes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script="$here/sql/orders.sql"
if [[ "${1:-}" == "-f" ]]; then
  script=${2:?SQL script after -f}
  shift 2
fi
[[ -r "$script" ]] || { echo "load-firebird: cannot read $script" >&2; exit 1; }
database=${1:?database, e.g. localhost/3050:/var/lib/firebird/data/orders.fdb}
user=${2:-${ISC_USER:-SYSDBA}}
password=${3:-${ISC_PASSWORD:?password (argument or ISC_PASSWORD)}}
isql=$(command -v isql-fb || command -v isql || true)
[[ -n "$isql" ]] || { echo "load-firebird: isql-fb is missing (apt-get install firebird3.0-utils)" >&2; exit 1; }
{
  echo "SET NAMES UTF8;"
  echo "SET SQL DIALECT 3;"
  echo "CREATE DATABASE '${database//\'/\'\'}' USER '${user//\'/\'\'}' PASSWORD '${password//\'/\'\'}' DEFAULT CHARACTER SET WIN1251;"
  # isql keeps a table in use until the inserts that read it are committed.
  sed -E -e '/^[[:space:]]*PRAGMA[[:space:]]/Id' -e '/^[[:space:]]*BEGIN[[:space:]]+TRANSACTION[[:space:]]*;/Id' \
    -e "s/NOT NULL DEFAULT ('[^']*'|[-+]?[0-9.]+|[A-Za-z_]+(\\(\\))?)/DEFAULT \\1 NOT NULL/g" \
    -e 's/^DROP TABLE/COMMIT;\nDROP TABLE/' "$script"
  echo "COMMIT;"
} | "$isql" -q -bail
echo "Loaded $(basename "$script") into $database"
