#!/usr/bin/env bash
# Writes the demo's Word and Calc report templates with headless LibreOffice:
#   demo/tools/make-office-templates.sh [FOLDER]      (default: demo/config/reports)
# "orders.docx" holds a table whose second row is repeated for every order of the window;
# "orders.ods" a sheet whose second row is; "order_card.docx" the card of one order for the document
# filler. Run by hand when the templates change; the results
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

# The order card of the document filler ("Карточка" of the large orders): the current order's
# fields as [MASTER.FIELD] tags.
{
  printf '{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\fs24\n'
  printf '{\\b\\fs32 %s}\\par\\par\n' "$(rtf 'Карточка заказа [MASTER.NUM]')"
  for line in 'Дата: [MASTER.ORDER_DATE]' 'Клиент: [MASTER.NAME]' 'Состояние: [MASTER.STATE]' \
    'Количество: [MASTER.QUANTITY] шт.' 'Сумма: [MASTER.TOTAL] руб.'; do
    printf '%s\\par\n' "$(rtf "$line")"
  done
  printf '\\par %s\\par\n}\n' "$(rtf 'Карточка заполнена программой.')"
} > "$work/order_card.rtf"

# The sheet as flat OpenDocument XML: a heading row, the row repeated for every order and the
# total row. Its sums run from the first order's row down to the row above their own, whatever
# number of rows the report puts in between; the sum of money is shown as the orders' sums are.
sheet_cell() { printf '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' "$1"; }
total_cell() {
  printf '<table:table-cell%s table:formula="of:=SUM(INDIRECT(&quot;%s2:%s&quot;&amp;(ROW()-1)))" office:value-type="float" office:value="0"/>' "$2" "$1" "$1"
}
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\n'
  printf '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
  printf 'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
  printf 'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
  printf 'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
  printf 'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
  printf 'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
  printf 'xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2" '
  printf 'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
  printf '<office:automatic-styles><number:number-style style:name="N2" number:language="ru" number:country="RU"><number:number number:decimal-places="2" '
  printf 'number:min-decimal-places="2" number:min-integer-digits="1" number:grouping="true"/></number:number-style>'
  printf '<style:style style:name="money" style:family="table-cell" style:data-style-name="N2"/>'
  printf '<style:style style:name="bold" style:family="table-cell"><style:text-properties fo:font-weight="bold"/></style:style>'
  printf '</office:automatic-styles><office:body><office:spreadsheet><table:table table:name="Заказы">'
  printf '<table:table-row>'
  for h in 'Номер' 'Дата' 'Клиент' 'Количество' 'Сумма'; do sheet_cell "$h"; done
  printf '</table:table-row><table:table-row>'
  for t in '[ROLLTEXT.MainQuery][MainQuery.NUM]' '[MainQuery.ORDER_DATE]' '[MainQuery.NAME]' \
    '[MainQuery.QUANTITY]' '[MainQuery.TOTAL][/ROLLTEXT.MainQuery]'; do sheet_cell "$t"; done
  printf '</table:table-row><table:table-row>'
  printf '<table:table-cell table:style-name="bold" office:value-type="string"><text:p>Итого по крупным заказам</text:p></table:table-cell>'
  printf '<table:table-cell table:number-columns-repeated="2"/>'
  total_cell D ''
  total_cell E ' table:style-name="money"'
  printf '</table:table-row></table:table></office:spreadsheet></office:body></office:document>\n'
} > "$work/orders.fods"

profile="file://$work/profile"
soffice -env:UserInstallation="$profile" --headless --convert-to docx:"MS Word 2007 XML" --outdir "$work" \
  "$work/orders.rtf" >/dev/null
soffice -env:UserInstallation="$profile" --headless --convert-to docx:"MS Word 2007 XML" --outdir "$work" \
  "$work/order_card.rtf" >/dev/null
soffice -env:UserInstallation="$profile" --headless --convert-to ods --outdir "$work" "$work/orders.fods" >/dev/null
cp "$work/orders.docx" "$work/order_card.docx" "$work/orders.ods" "$out/"
echo "make-office-templates: $out/orders.docx $out/order_card.docx $out/orders.ods"
