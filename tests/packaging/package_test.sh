#!/usr/bin/env bash
# The Debian package as a user gets it: cpack builds it from the build tree,
# it is unpacked into a temporary root, and the unpacked trelvanic-cli makes
# a record and a document and reads a table, its helper programs found where
# the package put them.
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
# Whole before it is searched: grep -q ending early would break the pipe.
control=$(dpkg-deb -I "$deb")
grep -q 'Depends: .*libzxing' <<<"$control" || { echo "no computed dependencies"; echo "$control"; exit 1; }
root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/trelvanic usr/bin/trelvanic-cli usr/libexec/trelvanic/trelvanic-cli-scan \
            usr/libexec/trelvanic/trelvanic-cli-batch usr/share/applications/trelvanic.desktop \
            usr/share/trelvanic/trelvanic-help.html; do
  [ -e "$root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
cli="$root/usr/bin/trelvanic-cli"
record=$("$cli" record --barcode-number 1 --hex)
[[ $record == 4742303632362D32303035* ]] || { echo "record failed: $record"; exit 1; }
"$cli" document --barcode-number 1 --output "$work/d.docx" && [ -s "$work/d.docx" ]
printf '条码编号\nP-1\n' | "$cli" batch - --output-dir "$work/batch" --format png --quiet
[ -s "$work/batch/P-1.png" ] || { echo "batch wrote nothing"; exit 1; }
scan=$("$cli" scan "$work/batch/P-1.png" --format json)
grep -q '"BarcodeNumber": "P-1"' <<<"$scan" || { echo "scan failed: $scan"; exit 1; }
echo "package $(basename "$deb") unpacks and runs"
