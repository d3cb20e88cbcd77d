#!/usr/bin/env bash
# Creates a Firebird database with the demo's order data:
#   demo/load-firebird.sh host/port:/path/orders.fdb [user] [password]
# The user and password default to ISC_USER and ISC_PASSWORD. The database is created in
# WIN1251; the script text is read as UTF-8.
set -euo pipefail
database=${1:?database, e.g. localhost/3050:/var/lib/firebird/data/orders.fdb}
user=${2:-${ISC_USER:-SYSDBA}}
password=${3:-${ISC_PASSWORD:?password (argument or ISC_PASSWORD)}}
here=$(cd "$(dirname "$0")" && pwd)
isql=$(command -v isql-fb || command -v isql || true)
[[ -n "$isql" ]] || { echo "load-firebird: isql-fb is missing (apt-get install firebird3.0-utils)" >&2; exit 1; }
{
  echo "SET NAMES UTF8;"
  echo "SET SQL DIALECT 3;"
  echo "CREATE DATABASE '${database//\'/\'\'}' USER '${user//\'/\'\'}' PASSWORD '${password//\'/\'\'}' DEFAULT CHARACTER SET WIN1251;"
  # isql keeps a table in use until the inserts that read it are committed.
  sed "s/^DROP TABLE/COMMIT;\nDROP TABLE/" "$here/sql/orders.sql"
  echo "COMMIT;"
} | "$isql" -q -bail
echo "Loaded the demo data into $database"
