#!/usr/bin/env bash
# A thousand documents in one process: trelvanic-cli batch beside the peer's
# batch mode on the same 1000 records, as PNG symbols, and trelvanic-cli's
# complete .docx documents (each symbol read back before it is written).
#   bash bench/batch_speed.sh PATH/TO/trelvanic-cli [--rounds N]
# Prints a markdown table of medians over alternating rounds (hyperfine).
set -euo pipefail

[ $# -ge 1 ] || { echo "usage: $0 PATH/TO/trelvanic-cli [--rounds N]" >&2; exit 2; }
cli=$(realpath "$1")
shift
rounds=5
[ "${1:-}" = "--rounds" ] && rounds=$2
for tool in zint hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# 1000 filled records an office might make in a day: the table for us, and
# for the peer the same record bytes a line (GBK, no line breaks inside).
python3 - <<'PY'
units = ["江南省人民政府办公厅", "北河市档案局", "东海县教育局", "西山区卫生健康委员会"]
types = ["通知", "决定", "报告", "函", "意见"]
with open("rows.csv", "w", encoding="utf-8", newline="") as csv:
    csv.write("条码编号,发文单位,文种或刊名,文号或期号,主送单位,文件标题,秘密等级,紧急程度,"
              "成文日期,发布层次,条码制作单位,条码制作日期\r\n")
    for i in range(1000):
        unit = units[i % len(units)]
        kind = types[i % len(types)]
        csv.write(f"JN-2026-{i:04d},{unit},{kind},江政发〔2026〕{i + 1}号,各市、县人民政府，省直各单位,"
                  f"关于做好第{i + 1}批档案归档工作的{kind},无,特急,20261212,主动公开,{unit},20261212\r\n")
PY
tail -n +2 rows.csv | while IFS=, read -r number unit kind docnum recipient title secrecy urgency date release maker bdate; do
  "$cli" record --barcode-number "$number" --issuing-unit "$unit" --document-type "$kind" \
    --document-number "$docnum" --main-recipient "$recipient" --document-title "$title" \
    --secrecy-level "$secrecy" --urgency "${urgency}" --document-date "$date" \
    --release-level "$release" --barcode-maker "$maker" --barcode-date "${bdate%$'\r'}"
  printf '\n'
done >rows.txt 2>/dev/null || true
[ "$(wc -l <rows.txt)" -eq 1000 ] || { echo "$0: could not make the records" >&2; exit 1; }

trel_png="$cli batch rows.csv --format png --output-dir trel --quiet"
trel_docx="$cli batch rows.csv --format docx --output-dir docs --quiet"
zint_png="zint -b 55 --binary --secure=3 --cols=7 --scale=0.5 --batch --filetype=png -i rows.txt -o zint/~~~~.png"
mkdir -p zint

# Both write all thousand before they are timed (zint ends with 4 over its
# warnings about row heights).
$trel_png && { $zint_png >/dev/null 2>&1 || true; }
ls trel | grep -c '\.png$' | grep -qx 1000 || { echo "$0: trelvanic-cli did not write 1000 symbols" >&2; exit 1; }
ls zint | grep -c '\.png$' | grep -qx 1000 || { echo "$0: zint did not write 1000 symbols" >&2; exit 1; }

# Each run starts from empty folders; the order of the tools flips every round.
for round in $(seq 1 "$rounds"); do
  if [ $((round % 2)) -eq 1 ]; then order=("$trel_png" "$zint_png" "$trel_docx"); else order=("$zint_png" "$trel_docx" "$trel_png"); fi
  hyperfine -i --runs 2 --prepare 'rm -rf trel docs zint; mkdir zint' --export-json "round$round.json" \
    "${order[@]}" >hyperfine.log 2>&1 || { cat hyperfine.log >&2; exit 1; }
done

echo "== 1000 records in one process ($rounds rounds of 2 runs, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg))"
TREL_PNG="$trel_png" TREL_DOCX="$trel_docx" ZINT_PNG="$zint_png" python3 - <<'PY'
import glob, json, os, statistics
times = {}
for name in glob.glob("round*.json"):
    for result in json.load(open(name))["results"]:
        times.setdefault(result["command"], []).extend(result["times"])
median = {command: statistics.median(values) for command, values in times.items()}
png, docx, zint = (median[os.environ[k]] for k in ("TREL_PNG", "TREL_DOCX", "ZINT_PNG"))
print("| 1000 records | trelvanic s | zint s | trelvanic / zint |")
print("|---|---|---|---|")
print(f"| PNG symbols (`batch --format png` / `zint --batch`) | {png:.3f} | {zint:.3f} | {png / zint:.2f} |")
print(f"| .docx documents (`batch --format docx`) | {docx:.3f} | — | — |")
PY
