#!/usr/bin/env bash
# Builds a ready copy of the showcase configuration in TARGET (made fresh on every run): the demo's
# copy (demo/build-demo.sh: the same data, users, aliases and workstation), with the showcase's menu,
# its window files and their default layouts laid over the demo's configuration, the title changed,
# and the tables the showcase adds (sql/showcase.sql) loaded into the order data.
# With KV_SHOWCASE_FIREBIRD=host/port:/path/showcase.fdb the order data live in that Firebird
# database instead (made and loaded by load-firebird.sh when it does not answer yet, kept as it is
# when it does; the login comes from ISC_USER and ISC_PASSWORD), and the windows that need a server
# (firebird/: a sequence, server defaults, stored procedures) are added with their menu items and
# the IBX connection ORDERS_FB.
set -euo pipefail
target=${1:?target folder}
here=$(cd "$(dirname "$0")" && pwd)
firebird=${KV_SHOWCASE_FIREBIRD:-}
if [[ -n "$firebird" ]]; then
  isql=$(command -v isql-fb || command -v isql || true)
  [[ -n "$isql" ]] || { echo "build-showcase: isql-fb is missing (apt-get install firebird3.0-utils)" >&2; exit 1; }
  if ! echo "QUIT;" | "$isql" -q "$firebird" >/dev/null 2>&1; then
    "$here/load-firebird.sh" "$firebird"
  fi
fi
KV_DEMO_FIREBIRD="$firebird" "$here/../build-demo.sh" "$target"
target=$(cd "$target" && pwd)

(cd "$here/config" && find . -type d) | while read -r d; do mkdir -p "$target/config/$d"; done
(cd "$here/config" && find . -type f) | while read -r f; do
  case "$f" in
    *.ini) iconv -f UTF-8 -t CP1251 "$here/config/$f" | sed 's/$/\r/' > "$target/config/$f" ;;
    *) cp "$here/config/$f" "$target/config/$f" ;;
  esac
done
# The showcase's own title over the demo's settings.
sed 's/^AUTHORIZATION_PROGRAMM_TITLE=.*$/AUTHORIZATION_PROGRAMM_TITLE=Образцы: все поля и команды [РЕГИОН]/' \
  "$here/../config/remote.ini" | iconv -f UTF-8 -t CP1251 | sed 's/$/\r/' > "$target/config/remote.ini"
# The showcase's scripts (scripts.ini, numbered from 0) join the demo's, numbered on after them.
meta="$target/config/metascript.ini"
iconv -f CP1251 -t UTF-8 "$meta" | tr -d '\r' > "$meta.utf8"
base=$(sed -n 's/^SCRIPT_COUNT=//p' "$meta.utf8")
own=$(sed -n 's/^SCRIPT_COUNT=//p' "$here/scripts.ini")
{
  sed -n '/^EXTRALINK_COUNT=/q; s/^SCRIPT_COUNT=.*/SCRIPT_COUNT='"$((base + own))"'/; p' "$meta.utf8"
  awk -v base="$base" 'match($0, /^SCRIPT[0-9]+_/) { print "SCRIPT" (substr($0, 7, RLENGTH - 7) + base) "_" substr($0, RLENGTH + 1) }' \
    "$here/scripts.ini"
  sed -n '/^EXTRALINK_COUNT=/,$p' "$meta.utf8"
} | iconv -f UTF-8 -t CP1251 | sed 's/$/\r/' > "$meta"
rm "$meta.utf8"
# The journal the price list's scripts write (a row for each event of its source, with the goods
# and the price of the record the script saw), a database of its own under the alias JOURNAL: what
# the scripts log is no change to the order data.
mkdir -p "$target/data/log"
sqlite3 "$target/data/log/journal.sqlite" \
  'CREATE TABLE PRICE_EVENTS (ID INTEGER PRIMARY KEY, EVENT VARCHAR(20) NOT NULL, GOODS_ID VARCHAR(20), PRICE VARCHAR(20));'
printf '[JOURNAL]\r\nTYPE=STANDARD\r\nPATH=%s\r\n' "$target/data/log/journal.sqlite" >> "$target/bde.ini"
if [[ -z "$firebird" ]]; then
  sqlite3 "$target/data/orders.sqlite" < "$here/sql/showcase.sql"
  exit 0
fi

# The Firebird variant: its windows, its menu items after the showcase's (each in its group) and
# its IBX connection after the demo's.
(cd "$here/firebird/config" && find . -type f -name '*.ini') | while read -r f; do
  iconv -f UTF-8 -t CP1251 "$here/firebird/config/$f" | sed 's/$/\r/' > "$target/config/$f"
done
# The menu's sections numbered anew, the variant's items after the last item of their group.
awk '
  function flush() { if (cur != "") { blocks[++n] = cur; groups[n] = grp; from[n] = file } cur = ""; grp = "" }
  FNR == 1 { flush(); file = (FILENAME == ARGV[2]) }
  /^\[MAIN_MENU_[0-9]+\]/ { flush(); cur = "@SECTION@\n"; next }
  cur == "" { if (!file && $0 !~ /^RecordCount=/) head = head $0 "\n"; next }
  /^Group=/ { grp = substr($0, 7) }
  { cur = cur $0 "\n" }
  END {
    flush()
    for (i = 1; i <= n; i++) if (!from[i]) last[groups[i]] = i
    printf "%s", "[MAIN_MENU]\nRecordCount=" n "\n" substr(head, length("[MAIN_MENU]\n") + 1)
    k = 0
    for (i = 1; i <= n; i++) {
      if (from[i] && groups[i] in last) continue
      emit(i)
      if (!from[i] && last[groups[i]] == i)
        for (j = 1; j <= n; j++) if (from[j] && groups[j] == groups[i]) emit(j)
    }
  }
  function emit(b,   t) { t = blocks[b]; sub(/@SECTION@/, "[MAIN_MENU_" k++ "]", t); printf "%s", t; if (t !~ /\n\n$/) print "" }
' "$here/config/menu.ini" "$here/firebird/menu.ini" | iconv -f UTF-8 -t CP1251 | sed 's/$/\r/' > "$target/config/menu.ini"
connections=$(sed -n 's/^CONNECTION_COUNT=\([0-9]*\).*$/\1/p' "$here/../config/aliases.ini")
{
  sed '/^REGKEY=/,$d; s/^CONNECTION_COUNT=.*$/CONNECTION_COUNT='"$((connections + 1))"'/' "$here/../config/aliases.ini"
  awk -v n="$connections" -v db="$firebird" '/^;/ { next } { gsub(/@N@/, n); i = index($0, "@DATABASE@"); if (i) $0 = substr($0, 1, i - 1) db substr($0, i + 10); print }' \
    "$here/firebird/aliases.ini"
  sed -n '/^REGKEY=/,$p' "$here/../config/aliases.ini"
} | iconv -f UTF-8 -t CP1251 | sed 's/$/\r/' > "$target/config/aliases.ini"
