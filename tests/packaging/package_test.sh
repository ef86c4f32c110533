#!/usr/bin/env bash
# The Debian package as a user gets it: cpack builds it from the build tree,
# lintian finds nothing wrong with it, it is unpacked into a temporary root,
# the unpacked trelvanic-cli makes a record and a document, reads a table and
# a scan, the page reader found where the package put it, and the unpacked
# program shows its window on a virtual display.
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
# Qt's Chinese for its dialogs; what opens a written document and its folder.
grep -q 'Depends: .*qt6-translations-l10n' <<<"$control" || { echo "Qt's translation not depended on"; exit 1; }
grep -q '^ Recommends: xdg-utils, libreoffice-writer$' <<<"$control" || {
  echo "no word processor or xdg-utils recommended"; echo "$control"; exit 1; }
# Errors and warnings fail; what lintian still says at the information level
# is explained in packaging/CMakeLists.txt.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || {
  grep -v 'root privileges' "$work/lintian.log"; echo "lintian finds faults"; exit 1; }
root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/trelvanic usr/bin/trelvanic-cli usr/libexec/trelvanic/trelvanic-page-reader \
            usr/share/applications/trelvanic.desktop \
            usr/share/trelvanic/trelvanic-help.html usr/share/doc/trelvanic/copyright \
            usr/share/man/man1/trelvanic-cli.1.gz usr/share/icons/hicolor/scalable/apps/trelvanic.svg; do
  [ -e "$root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
for size in 16 24 32 48 64 128 256; do
  icon="$root/usr/share/icons/hicolor/${size}x${size}/apps/trelvanic.png"
  info=$(file "$icon")
  [[ $info == *"PNG image data, $size x $size"* ]] || { echo "icon $size: $info"; exit 1; }
done
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
desktop-file-validate "$root/usr/share/applications/trelvanic.desktop"
cli="$root/usr/bin/trelvanic-cli"
record=$("$cli" record --barcode-number 1 --hex)
[[ $record == 4742303632362D32303035* ]] || { echo "record failed: $record"; exit 1; }
"$cli" document --barcode-number 1 --output "$work/d.docx" && [ -s "$work/d.docx" ]
printf '条码编号\nP-1\n' | "$cli" batch - --output-dir "$work/batch" --format png --quiet
[ -s "$work/batch/P-1.png" ] || { echo "batch wrote nothing"; exit 1; }
scan=$("$cli" scan "$work/batch/P-1.png" --format json)
grep -q '"BarcodeNumber": "P-1"' <<<"$scan" || { echo "scan failed: $scan"; exit 1; }
# The unpacked program with the system's Qt, on a virtual display.
env -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" \
  xvfb-run -a bash "$(dirname "$0")/window_appears.sh" "$root/usr/bin/trelvanic"
echo "package $(basename "$deb") unpacks and runs"
