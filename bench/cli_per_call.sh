#!/usr/bin/env bash
# Whole-process cost of one trelvanic-cli call beside the peer's CLI (zint):
# start-up, encoding and writing the file, as a caller of the tool pays it.
#   bash bench/cli_per_call.sh PATH/TO/trelvanic-cli [--runs N] [--round N]
# Prints a markdown table: median milliseconds of each tool and their ratio.
#
# hyperfine runs the commands of one invocation one after the other, so a
# single invocation would time them seconds apart on this shared machine.
# Instead the runs are split into rounds of --round runs per command, and the
# command order is reversed every round: both tools see the same load drift.
set -euo pipefail

usage() { echo "usage: $0 PATH/TO/trelvanic-cli [--runs N] [--round N]" >&2; exit 2; }
[ $# -ge 1 ] || usage
cli=$(realpath "$1")
shift
runs=100
round=5
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --round) round=$2; shift 2 ;;
    *) usage ;;
  esac
done
[ -x "$cli" ] || { echo "$0: $cli is not an executable" >&2; exit 2; }
for tool in zint hyperfine python3; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing; run scripts/install-deps.sh" >&2; exit 1; }
done
rounds=$(( (runs + round - 1) / round ))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The filled record: what an office would type into the window (~180 bytes).
fields=(
  --issuing-unit '江南省人民政府办公厅'
  --document-type '通知'
  --document-number '江南政办发〔2024〕15号'
  --main-recipient '各市、县人民政府，省直各单位'
  --document-title '关于加强政务信息化项目建设管理的通知'
  --urgency '特急'
  --document-date 20240315
  --release-level '主动公开'
  --barcode-maker '江南省人民政府办公厅'
  --barcode-date 20240315
)
"$cli" record >start.bin
"$cli" record "${fields[@]}" >filled.bin

# The window's symbol: seven data columns at level 3. trelvanic draws one
# pixel per module, rows three high, a quiet zone of two; zint's --scale=0.5
# is one pixel per module and --quietzones adds the same two modules.
trel_png() { echo "$cli encode $1 --columns 7 --level 3 --format png -o trel-$1.png"; }
zint_png() { echo "zint -b 55 --binary --secure=3 --cols=7 --scale=0.5 --quietzones --input=$1 -o zint-$1.png"; }

# A comparison of different symbols would time different work: check that
# both tools draw the same bit rows (zint's dump drops the padding nibble).
for input in start.bin filled.bin; do
  $(trel_png "$input")
  $(zint_png "$input")
  "$cli" encode "$input" --columns 7 --level 3 | sed -n 's/^row //p' | sed 's/0$//' >trel.rows
  zint -b 55 --binary --secure=3 --cols=7 --input="$input" --dump | tr -d ' ' | sed 's/0$//' >zint.rows
  if ! cmp -s trel.rows zint.rows; then
    echo "warning: the two tools draw different symbols for $input ($(wc -l <trel.rows) and $(wc -l <zint.rows) rows)" >&2
  fi
done

# hyperfine -N splits a command line as a POSIX shell would; quote the values.
quoted=""
for arg in "${fields[@]}"; do quoted+=" '$arg'"; done

names=(trel_start zint_start trel_filled zint_filled trel_record trel_document)
commands=(
  "$(trel_png start.bin)"
  "$(zint_png start.bin)"
  "$(trel_png filled.bin)"
  "$(zint_png filled.bin)"
  "$cli record$quoted"
  "$cli document$quoted --output trel.docx"
)

machine() { echo "$(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"; }
echo "== whole-process time per call (hyperfine, $((rounds * round)) runs per command in $rounds interleaved rounds)"
echo "== $(machine)"

for ((r = 0; r < rounds; r++)); do
  order=("${commands[@]}")
  if (( r % 2 )); then
    order=()
    for ((i = ${#commands[@]} - 1; i >= 0; i--)); do order+=("${commands[i]}"); done
  fi
  # Its outlier warnings are what the interleaving is for: keep them only on failure.
  hyperfine -N --style none --warmup 2 --runs "$round" --export-json "round$r.json" "${order[@]}" \
    >/dev/null 2>hyperfine.err || { cat hyperfine.err >&2; exit 1; }
done

python3 - "$rounds" "${commands[@]}" <<'EOF'
import json, statistics, sys

rounds = int(sys.argv[1])
trel_start, zint_start, trel_filled, zint_filled, trel_record, trel_document = sys.argv[2:]
times = {}      # command -> all run times (ms)
per_round = []  # command -> median (ms), one dict per round
for r in range(rounds):
    with open(f"round{r}.json") as f:
        results = json.load(f)["results"]
    per_round.append({x["command"]: statistics.median(x["times"]) * 1e3 for x in results})
    for x in results:
        times.setdefault(x["command"], []).extend(t * 1e3 for t in x["times"])
med = {c: statistics.median(t) for c, t in times.items()}

def ratios(a, b):
    # The spread of the per-round ratios tells how much the noise moved it.
    rs = sorted(p[a] / p[b] for p in per_round)
    return f"{med[a] / med[b]:.2f} | {rs[0]:.2f}–{rs[-1]:.2f}"

rows = [
    ("`encode start.bin --format png` (46 B record)", trel_start, zint_start),
    ("`encode filled.bin --format png` (filled record)", trel_filled, zint_filled),
    ("`record [fields] > /dev/null` (zint: filled PNG, for scale)", trel_record, zint_filled),
    ("`document [fields] --output x.docx` (zint: filled PNG, for scale)", trel_document, zint_filled),
]
print()
print("| command | trelvanic ms | zint ms | trelvanic / zint | ratio range over rounds |")
print("|---|---|---|---|---|")
for label, a, b in rows:
    print(f"| {label} | {med[a]:.2f} | {med[b]:.2f} | {ratios(a, b)} |")
EOF
echo
echo "Record sizes: start $(wc -c <start.bin) B, filled $(wc -c <filled.bin) B (GBK). Load after: $(cut -d' ' -f1-3 /proc/loadavg)"
