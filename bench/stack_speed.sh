#!/usr/bin/env bash
# A stack at the counter: `trelvanic-cli scan` beside zxing-cpp alone (its
# Python binding, `read_barcodes` per page) on the same pages, first pages of
# official documents with body text and one document barcode each:
#   clean: A4 at 300 dpi, PNG;
#   degraded: A4 at 200 dpi, blurred, noisy, turned 1.5 degrees, JPEG.
#   bash bench/stack_speed.sh PATH/TO/trelvanic-cli [--runs N] [--pages N]
# Ours is timed as a clerk meets it, the whole process over the stack
# (hyperfine); zxing-cpp over pages already decoded into memory, handed over
# as PIL images and as NumPy arrays. Prints a markdown table: pages read,
# median milliseconds a page, pages a second, and zxing-cpp's time with PIL
# images over ours.
set -euo pipefail

usage() { echo "usage: $0 PATH/TO/trelvanic-cli [--runs N] [--pages N]" >&2; exit 2; }
[ $# -ge 1 ] || usage
cli=$(realpath "$1")
shift
runs=5
pages=12
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --pages) pages=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -x "$cli" ] || { echo "$0: $cli is not an executable" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
# Debian's Python, which holds the zxing-cpp binding, whatever python3 is first on PATH.
python=/usr/bin/python3
for tool in hyperfine $python; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
cd "$work"
mkdir clean degraded

# One record a page, each as the window draws it: seven data columns at
# level 3, one pixel a module, rows two high.
: >expected
for n in $(seq "$pages"); do
  "$cli" record \
    --barcode-number "JN-2026-$(printf %06d "$n")" \
    --issuing-unit '江南省人民政府办公厅' \
    --document-type '通知' \
    --document-number "江南政办发〔2026〕${n}号" \
    --main-recipient '各市、县人民政府，省直各单位' \
    --document-title "关于第${n}批政务信息化项目建设管理的通知" \
    --urgency '特急' \
    --document-date 20261201 \
    --release-level '主动公开' \
    --barcode-maker '江南省人民政府办公厅' \
    --barcode-date 20261201 >"record-$n.bin"
  "$cli" encode "record-$n.bin" --columns 7 --level 3 --line-height 2 --quiet-zone 0 \
    --format pbm -o "symbol-$(printf %02d "$n").pbm"
  od -An -v -tx1 "record-$n.bin" | tr -d ' \n' | tr a-f A-F >>expected
  echo >>expected
done
$python "$here/stack_pages.py" clean 300 clean symbol-*.pbm
$python "$here/stack_pages.py" degraded 200 degraded symbol-*.pbm

# Pages whose one symbol read as its record, from a JSON object of page ->
# list of hex.
count_read() {
  $python - "$1" <<'EOF'
import json, sys
read = json.load(open(sys.argv[1]))
expected = open("expected").read().split()
print(sum(symbols == [record] for symbols, record in zip(read.values(), expected)))
EOF
}

machine() { echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"; }
echo "== a stack of $pages first pages with body text: trelvanic-cli scan (whole process, hyperfine, $runs runs) beside zxing-cpp alone (median of $runs rounds)"
echo "== $(machine)"
echo
echo "| pages | reader | pages read | ms a page (median) | pages a second | zxing-cpp time / ours |"
echo "|---|---|---|---|---|---|"
for set in clean degraded; do
  files=("$set"/page-*)
  "$cli" scan "${files[@]}" --format json >ours.json || [ $? -eq 6 ]
  $python -c '
import json, sys
pages = {}
for symbol in json.load(open("ours.json")):
    pages.setdefault(symbol["file"], []).append(symbol["record_hex"])
print(json.dumps({f: pages.get(f, []) for f in sys.argv[1:]}))' "${files[@]}" >ours-pages.json
  ours_read=$(count_read ours-pages.json)
  $python "$here/zxing_pages.py" "$runs" "${files[@]}" >zxing.json
  $python -c 'import json; print(json.dumps(json.load(open("zxing.json"))["pages"]))' >zxing-pages.json
  zxing_read=$(count_read zxing-pages.json)
  $python "$here/zxing_pages.py" --numpy "$runs" "${files[@]}" >zxing-array.json
  $python -c 'import json; print(json.dumps(json.load(open("zxing-array.json"))["pages"]))' >zxing-pages.json
  array_read=$(count_read zxing-pages.json)
  hyperfine -N --style none --warmup 1 --runs "$runs" --export-json ours-time.json \
    -i "$cli scan ${files[*]} --format json" >/dev/null 2>hyperfine.err || { cat hyperfine.err >&2; exit 1; }
  $python - "$set" "$pages" "$ours_read" "$zxing_read" "$array_read" <<'EOF'
import json, statistics, sys
name, pages, ours_read, zxing_read, array_read = sys.argv[1], int(sys.argv[2]), *sys.argv[3:]
ours = statistics.median(json.load(open("ours-time.json"))["results"][0]["times"]) / pages
zxing = json.load(open("zxing.json"))["seconds"] / pages
array = json.load(open("zxing-array.json"))["seconds"] / pages
label = {"clean": "clean, 300 dpi PNG", "degraded": "degraded, 200 dpi JPEG"}[name]
print(f"| {label} | zxing-cpp alone | {zxing_read} of {pages} | {zxing * 1e3:.0f} | {1 / zxing:.1f} | |")
print(f"| {label} | zxing-cpp alone, NumPy array | {array_read} of {pages} | {array * 1e3:.0f} | {1 / array:.1f} | |")
print(f"| {label} | trelvanic-cli scan | {ours_read} of {pages} | {ours * 1e3:.0f} | {1 / ours:.1f} | {zxing / ours:.2f} |")
EOF
done

# The clean pages as a scanner's PDF (each page a JPEG image), read by ours
# alone: zxing-cpp does not open PDFs.
$python -c '
import sys
from PIL import Image
pages = [Image.open(path) for path in sys.argv[2:]]
pages[0].save(sys.argv[1], save_all=True, append_images=pages[1:], resolution=300, quality=90)' \
  stack.pdf clean/page-*
"$cli" scan stack.pdf --format json >ours.json
pdf_read=$($python -c '
import json
read = [s["record_hex"] for s in json.load(open("ours.json"))]
expected = open("expected").read().split()
print(sum(a == b for a, b in zip(read, expected)) if len(read) == len(expected) else 0)')
hyperfine -N --style none --warmup 1 --runs "$runs" --export-json pdf-time.json \
  "$cli scan stack.pdf --format json" >/dev/null 2>hyperfine.err || { cat hyperfine.err >&2; exit 1; }
$python - "$pages" "$pdf_read" <<'EOF'
import json, statistics, sys
pages, read = int(sys.argv[1]), sys.argv[2]
ours = statistics.median(json.load(open("pdf-time.json"))["results"][0]["times"]) / pages
print(f"| clean, one {pages}-page PDF (JPEG images) | trelvanic-cli scan | {read} of {pages} | {ours * 1e3:.0f} | {1 / ours:.1f} | |")
EOF
echo
echo "Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
