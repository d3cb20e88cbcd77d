#!/usr/bin/env bash
# Writes the demo's Word and Calc report templates with headless LibreOffice:
#   demo/tools/make-office-templates.sh [FOLDER]      (default: demo/config/reports)
# "orders.docx" holds a table whose second row is repeated for every order of the window;
# "orders.ods" a sheet whose second row is. Run by hand when the templates change; the results
# are kept in demo/config/reports.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/../config/reports}
mkdir -p "$out"
out=$(cd "$out" && pwd)
command -v soffice >/dev/null || { echo "make-office-templates: soffice is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# RTF text in \uN escapes, so the file stays ASCII.
rtf() {
  python3 -c 'import sys; print("".join(c if ord(c) < 128 else "\\u%d?" % ord(c) for c in sys.argv[1]), end="")' "$1"
}
cell() { printf '\\pard\\intbl %s\\cell ' "$1"; }
{
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\fs22\n'
  printf '{\\b\\fs28 %s}\\par\\par\n' "$(rtf 'Крупные заказы')"
  widths='\cellx1400\cellx2800\cellx6800\cellx8000\cellx9600'
  printf '\\trowd\\trgaph60%s\n' "$widths"
  for h in 'Номер' 'Дата' 'Клиент' 'Кол-во' 'Сумма'; do cell "{\\b $(rtf "$h")}"; done
  printf '\\row\n\\trowd\\trgaph60%s\n' "$widths"
  cell '[ROLLTEXT.MainQuery][MainQuery.NUM]'
  cell '[MainQuery.ORDER_DATE]'
  cell '[MainQuery.NAME]'
  cell '[MainQuery.QUANTITY]'
  cell '[MainQuery.TOTAL]'
  printf '\\row\n\\pard [/ROLLTEXT.MainQuery]%s\\par\n}\n' "$(rtf 'Отчёт сформирован программой.')"
} > "$work/orders.rtf"

printf '%s\n' 'Номер,Дата,Клиент,Количество,Сумма' \
  '[ROLLTEXT.MainQuery][MainQuery.NUM],[MainQuery.ORDER_DATE],[MainQuery.NAME],[MainQuery.QUANTITY],[MainQuery.TOTAL][/ROLLTEXT.MainQuery]' \
  'Итого по крупным заказам' > "$work/orders.csv"

profile="file://$work/profile"
soffice -env:UserInstallation="$profile" --headless --convert-to docx:"MS Word 2007 XML" --outdir "$work" \
  "$work/orders.rtf" >/dev/null
soffice -env:UserInstallation="$profile" --headless --infilter="CSV:44,34,76,1" --convert-to ods --outdir "$work" \
  "$work/orders.csv" >/dev/null
cp "$work/orders.docx" "$work/orders.ods" "$out/"
echo "make-office-templates: $out/orders.docx $out/orders.ods"
