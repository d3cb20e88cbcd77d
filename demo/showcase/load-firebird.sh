#!/usr/bin/env bash
# Creates the showcase's Firebird database: the demo's order data (demo/load-firebird.sh), the
# tables the showcase adds (sql/showcase.sql, its SQLite types written as Firebird's) and what
# only a server has (firebird/sql/firebird.sql: a sequence, server defaults, stored procedures):
#   demo/showcase/load-firebird.sh host/port:/path/showcase.fdb [user] [password]
# The user and password default to ISC_USER and ISC_PASSWORD.
set -euo pipefail
database=${1:?database, e.g. localhost/3050:/var/lib/firebird/data/showcase.fdb}
user=${2:-${ISC_USER:-SYSDBA}}
password=${3:-${ISC_PASSWORD:?password (argument or ISC_PASSWORD)}}
here=$(cd "$(dirname "$0")" && pwd)
"$here/../load-firebird.sh" "$database" "$user" "$password" >/dev/null
isql=$(command -v isql-fb || command -v isql)
{
  echo "SET NAMES UTF8;"
  echo "SET SQL DIALECT 3;"
  echo "CONNECT '${database//\'/\'\'}' USER '${user//\'/\'\'}' PASSWORD '${password//\'/\'\'}';"
  # A column of SQLite's DATETIME is a TIMESTAMP on Firebird, one of TEXT a long VARCHAR.
  sed -E 's/^( +[A-Z_]+ +)DATETIME\b/\1TIMESTAMP/; s/^( +[A-Z_]+ +)TEXT\b/\1VARCHAR(4000)/' "$here/sql/showcase.sql"
  echo "COMMIT;"
  echo "SET TERM ^ ;"
  cat "$here/firebird/sql/firebird.sql"
  echo "COMMIT^"
  echo "SET TERM ; ^"
} | "$isql" -q -bail
echo "Loaded the showcase's data into $database"
