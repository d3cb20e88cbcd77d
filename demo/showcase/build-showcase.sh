#!/usr/bin/env bash
# Builds a ready copy of the showcase configuration in TARGET (made fresh on every run): the demo's
# copy (demo/build-demo.sh: the same data, users, aliases and workstation), with the showcase's menu,
# its window files and their default layouts laid over the demo's configuration, the title changed,
# and the tables the showcase adds (sql/showcase.sql) loaded into the order data.
set -euo pipefail
target=${1:?target folder}
here=$(cd "$(dirname "$0")" && pwd)
"$here/../build-demo.sh" "$target"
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
sqlite3 "$target/data/orders.sqlite" < "$here/sql/showcase.sql"
# The journal the price list's scripts write (a row for each event of its source, with the goods
# and the price of the record the script saw), a database of its own under the alias JOURNAL: what
# the scripts log is no change to the order data.
mkdir -p "$target/data/log"
sqlite3 "$target/data/log/journal.sqlite" \
  'CREATE TABLE PRICE_EVENTS (ID INTEGER PRIMARY KEY, EVENT VARCHAR(20) NOT NULL, GOODS_ID VARCHAR(20), PRICE VARCHAR(20));'
printf '[JOURNAL]\r\nTYPE=STANDARD\r\nPATH=%s\r\n' "$target/data/log/journal.sqlite" >> "$target/bde.ini"
