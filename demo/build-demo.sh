#!/usr/bin/env bash
# Builds a ready copy of the demo configuration in TARGET (made fresh on every run):
#   TARGET/config/               the configuration folder: ini files in code page 1251 with CR LF,
#                                "roles.mdb" (users and roles, SQLite), the log folder
#   TARGET/data/orders.sqlite    the order data
#   TARGET/data/messages.sqlite  the users' messages to each other
#   TARGET/bde.ini               the BDE aliases ORDERS and MESSAGES over them (KV_BDE_CONFIG)
#   TARGET/workstation/zentrel/platform.ini   the workstation file, kept between runs
#   TARGET/workstation/zentrel/DEMO_local/parameters/common.ini   the windows' placements, kept
# With KV_DEMO_FIREBIRD=host/port:/path/orders.fdb the alias ORDERS points at that Firebird
# database instead (load it with demo/load-firebird.sh; the login comes from ISC_USER and
# ISC_PASSWORD); with KV_DEMO_ODBC_DSN=NAME at the unixODBC data source NAME (PostgreSQL: load
# it with demo/load-postgresql.sh; the login is the data source's).
set -euo pipefail
target=${1:?target folder}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$target"
target=$(cd "$target" && pwd)
for tool in iconv sqlite3 openssl; do
  command -v "$tool" >/dev/null || { echo "build-demo: $tool is missing (scripts/install-deps)" >&2; exit 1; }
done

rm -rf "$target/config" "$target/data"
mkdir -p "$target/config" "$target/data"
(cd "$here/config" && find . -type d) | while read -r d; do mkdir -p "$target/config/$d"; done
(cd "$here/config" && find . -type f) | while read -r f; do
  case "$f" in
    *.ini) iconv -f UTF-8 -t CP1251 "$here/config/$f" | sed 's/$/\r/' > "$target/config/$f" ;;
    *) cp "$here/config/$f" "$target/config/$f" ;;
  esac
done
mkdir -p "$target/config/log" "$target/config/local"

sqlite3 "$target/data/orders.sqlite" < "$here/sql/orders.sql"
roles="$target/config/roles.mdb"
(umask 007 && sqlite3 "$roles" < "$here/sql/roles.sql")
chmod 660 "$roles"
# Every user's password hash gets its own random salt, made now (the password is the user's name;
# the switched-off "intern" keeps the viewer's password). The hashes are salted PBKDF2-HMAC-SHA256
# of the upper-case password, as the login computes them.
for user in manager:manager viewer:viewer intern:viewer; do
  salt=$(openssl rand -hex 16)
  key=$(openssl kdf -keylen 32 -kdfopt digest:SHA256 -kdfopt "pass:$(tr a-z A-Z <<<"${user#*:}")" \
    -kdfopt "hexsalt:$salt" -kdfopt iter:100000 PBKDF2 | tr -d ':\n' | tr A-F a-f)
  sqlite3 "$roles" "UPDATE USERS_DICT SET PASSWORD = 'pbkdf2-sha256\$100000\$$salt\$$key' WHERE NAME = '${user%%:*}';"
done
sqlite3 "$target/data/messages.sqlite" < "$here/sql/messages.sql"

if [[ -n "${KV_DEMO_FIREBIRD:-}" ]]; then
  printf '[ORDERS]\r\nTYPE=INTRBASE\r\nSERVER NAME=%s\r\n' "$KV_DEMO_FIREBIRD" > "$target/bde.ini"
elif [[ -n "${KV_DEMO_ODBC_DSN:-}" ]]; then
  printf '[ORDERS]\r\nTYPE=ODBC\r\nODBC DSN=%s\r\n' "$KV_DEMO_ODBC_DSN" > "$target/bde.ini"
else
  printf '[ORDERS]\r\nTYPE=STANDARD\r\nPATH=%s\r\n' "$target/data/orders.sqlite" > "$target/bde.ini"
fi
# The message store stays in SQLite.
printf '[MESSAGES]\r\nTYPE=STANDARD\r\nPATH=%s\r\n' "$target/data/messages.sqlite" >> "$target/bde.ini"

workstation="$target/workstation/zentrel/platform.ini"
if [[ ! -f "$workstation" ]]; then
  mkdir -p "$(dirname "$workstation")"
  printf '[AUTHORIZATION_PROGRAMM_CONFIG]\r\nAPPLICATION_PATH_REMOTE_CFG=%s\r\nAPPLICATION_PATH_REMOTE_ID=DEMO\r\n' \
    "$target/config" > "$workstation"
  # The quick panels of the administrator (no user code) and of the manager (code 1): orders,
  # then the customers and the goods.
  quick='APP_QUICK_PANEL_LAYOUT=0\r\nCOUNT=4\r\nITEM_CODE_0=10\r\nITEM_CODE_1=-1\r\nITEM_CODE_2=1\r\nITEM_CODE_3=2\r\nDOCKABLE=1\r\n'
  printf "$quick" >> "$workstation"
  printf "\r\n[AUTHORIZATION_PROGRAMM_CONFIG1]\r\n$quick" >> "$workstation"
fi
# The orders window (code 10) opens with the order lines below the orders, so that each grid has
# the window's width (side by side the lines' "Сумма" lay past the window's edge), until the user
# arranges it otherwise.
placement="$target/workstation/zentrel/DEMO_local/parameters/common.ini"
if ! grep -qs '^\[WND__SECSION10\]' "$placement"; then
  mkdir -p "$(dirname "$placement")"
  printf '\r\n[WND__SECSION10]\r\nWND_ADV__IDENT_GRIDS_LAYOUT=GRIDS_VERTICAL\r\n' >> "$placement"
fi
# The working period shows the demo's orders (of 2025) rather than today's, until the user chooses
# another in "Сервис → Рабочий период".
if ! grep -q '^\[RANGE_DLG_DEMO\]' "$workstation"; then
  printf '\r\n[RANGE_DLG_DEMO]\r\nDATEBEGIN=01.01.2025\r\nDATEEND=31.12.2025\r\nYEAR=2025\r\nRANGETYPE=ANY\r\n' >> "$workstation"
fi
