#!/usr/bin/env bash
# Whole-process speed of `trelvanic-cli scan` on what an office receives: an
# A4 page scanned at 300 dpi holding one document barcode, as a PNG, as a
# one-page PDF and as a ten-page PDF (each page a scanned image, as scanners
# write them).
#   bash bench/scan_speed.sh PATH/TO/trelvanic-cli [--runs N]
# Prints a markdown table: median milliseconds per call and pages per second.
set -euo pipefail

usage() { echo "usage: $0 PATH/TO/trelvanic-cli [--runs N]" >&2; exit 2; }
[ $# -ge 1 ] || usage
cli=$(realpath "$1")
shift
runs=10
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -x "$cli" ] || { echo "$0: $cli is not an executable" >&2; exit 2; }
for tool in hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done

here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The filled record of bench/cli_per_call.sh, drawn as the window draws it:
# seven data columns at level 3, one pixel per module, rows two high.
"$cli" record \
  --barcode-number 'JN-2024-000153' \
  --issuing-unit '江南省人民政府办公厅' \
  --document-type '通知' \
  --document-number '江南政办发〔2024〕15号' \
  --main-recipient '各市、县人民政府，省直各单位' \
  --document-title '关于加强政务信息化项目建设管理的通知' \
  --urgency '特急' \
  --document-date 20240315 \
  --release-level '主动公开' \
  --barcode-maker '江南省人民政府办公厅' \
  --barcode-date 20240315 >record.bin
"$cli" encode record.bin --columns 7 --level 3 --line-height 2 --quiet-zone 0 --format pbm -o symbol.pbm

# The page: the window's picture prints one module per 1/96 inch, so at
# 300 dpi a module is 3.125 pixels (nearest neighbour, as a printer rounds).
python3 - "$here" symbol.pbm <<'EOF'
import struct, sys, zlib

sys.path.insert(0, sys.argv[1])
from pbm import read_pbm

width, height, bits = read_pbm(sys.argv[2])
stride = (width + 7) // 8

dpi, page_w, page_h = 300, 2480, 3508  # A4 at 300 dpi
scale = dpi / 96
left, top = 300, 900
sym_w, sym_h = int(width * scale), int(height * scale)
# One row of the symbol as page pixels per source row; consecutive page rows
# of the same source row are the same bytes.
source_rows = []
for y in range(height):
    row = bits[y * stride:(y + 1) * stride]
    source_rows.append(bytes(0 if (row[int(x / scale) // 8] >> (7 - int(x / scale) % 8)) & 1 else 255
                             for x in range(sym_w)))
white = b"\xff" * page_w
raw = bytearray()
for y in range(page_h):
    raw.append(0)  # PNG filter: none
    if top <= y < top + sym_h:
        raw += white[:left] + source_rows[int((y - top) / scale)] + white[left + sym_w:]
    else:
        raw += white
pixels = zlib.compress(bytes(raw), 6)

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

dots_per_metre = round(dpi / 0.0254)
with open("page.png", "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", page_w, page_h, 8, 0, 0, 0, 0))
            + chunk(b"pHYs", struct.pack(">IIB", dots_per_metre, dots_per_metre, 1))
            + chunk(b"IDAT", pixels) + chunk(b"IEND", b""))

# The same page as a scanner's PDF: an 8-bit gray image filling an A4 page.
image = zlib.compress(b"".join(raw[y * (page_w + 1) + 1:(y + 1) * (page_w + 1)] for y in range(page_h)), 6)

def pdf(path, pages):
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None]
    kids = []
    content = b"q 595.28 0 0 841.89 0 0 cm /Scan Do Q"
    for _ in range(pages):
        n = len(objects) + 1  # page, content, image
        kids.append(n)
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595.28 841.89] "
                       b"/Resources << /XObject << /Scan %d 0 R >> >> /Contents %d 0 R >>" % (n + 2, n + 1))
        objects.append(b"<< /Length %d >>\nstream\n%s\nendstream" % (len(content), content))
        objects.append(b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
                       b"/BitsPerComponent 8 /Filter /FlateDecode /Length %d >>\nstream\n%s\nendstream"
                       % (page_w, page_h, len(image), image))
    objects[1] = b"<< /Type /Pages /Kids [%s] /Count %d >>" % (b" ".join(b"%d 0 R" % k for k in kids), pages)
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n%s\nendobj\n" % (i, body)
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    out += b"".join(b"%010d 00000 n \n" % o for o in offsets)
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, xref)
    with open(path, "wb") as f:
        f.write(out)

pdf("page.pdf", 1)
pdf("pages10.pdf", 10)
EOF

# Every page must read back to the record before it is timed: a page that
# reads nothing is not the work to time.
expected=$(od -An -v -tx1 record.bin | tr -d ' \n' | tr a-f A-F)
for check in page.png:1 page.pdf:1 pages10.pdf:10; do
  file=${check%:*}
  "$cli" scan "$file" --format json >read.json || { echo "$0: $file did not scan" >&2; exit 1; }
  python3 -c 'import json, sys; sys.exit([s["record_hex"] for s in json.load(open("read.json"))] != [sys.argv[1]] * int(sys.argv[2]))' \
    "$expected" "${check#*:}" || { echo "$0: $file did not read back as the record on every page" >&2; exit 1; }
done

machine() { echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"; }
echo "== trelvanic-cli scan, whole process per call (hyperfine, $runs runs each, A4 at 300 dpi, one symbol a page)"
echo "== $(machine)"
hyperfine -N --style none --warmup 1 --runs "$runs" --export-json scan.json \
  "$cli scan page.png --format json" \
  "$cli scan page.pdf --format json" \
  "$cli scan pages10.pdf --format json" >/dev/null 2>hyperfine.err || { cat hyperfine.err >&2; exit 1; }

python3 - <<'EOF'
import json, statistics

with open("scan.json") as f:
    results = json.load(f)["results"]
rows = [("PNG page (%s)", 1), ("one-page PDF (%s)", 1), ("ten-page PDF (%s)", 10)]
print()
print("| input | median ms per call | min–max ms | pages per second |")
print("|---|---|---|---|")
for (label, pages), result in zip(rows, results):
    times = [t * 1e3 for t in result["times"]]
    median = statistics.median(times)
    size = result["command"].split()[2]
    print(f"| {label % size} | {median:.0f} | {min(times):.0f}–{max(times):.0f} | {pages * 1e3 / median:.1f} |")
EOF
echo
echo "Record $(wc -c <record.bin) B; files: PNG $(wc -c <page.png) B, PDF $(wc -c <page.pdf) B, ten-page PDF $(wc -c <pages10.pdf) B. Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
