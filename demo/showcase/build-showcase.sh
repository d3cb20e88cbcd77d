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
sqlite3 "$target/data/orders.sqlite" < "$here/sql/showcase.sql"
