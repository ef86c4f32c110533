#!/usr/bin/env bash
# Installs everything Trelvanic needs on Debian 12: build tools, Qt 6, the
# libraries the program links, the decoder and peers used by tests and
# benchmarks, and the tools of the end-to-end check. Installs only what is
# missing and says nothing when all is there.
set -euo pipefail

packages=(
  # build
  cmake g++ make pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # the program
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-serialport-dev qt6-l10n-tools libgl-dev libzip-dev libpng-dev
  fonts-noto-cjk qt6-translations-l10n
  # scans and PDFs read as pages; zxing-cpp reads the symbols back at run time
  libjpeg62-turbo-dev libtiff-dev libpoppler-cpp-dev libzxing-dev
  # the reading window's ledger as a workbook
  libxlsxwriter-dev
  # tables of documents: .xlsx workbooks' XML
  libexpat1-dev
  # the register: SQLite embedded, PostgreSQL's client; the server the tests start
  libsqlite3-dev libpq-dev postgresql
  # tests: the decoder's Python binding, end-to-end document check, headless display
  python3-zxing-cpp python3-openpyxl
  libreoffice-writer-nogui poppler-utils xvfb xauth desktop-file-utils strace
  # the Debian package: its checker, the AppStream validator, the window seen on Xvfb
  lintian appstream x11-utils file
  # benchmark peer: its library, its CLI, and the timer of the per-call run;
  # the stack's pages drawn and handed to zxing-cpp's Python binding
  libzint-dev valgrind zint hyperfine python3-pil python3-numpy
  # fuzzing and the Windows cross build of the COM layer
  clang libclang-rt-14-dev g++-mingw-w64-x86-64
  # the Windows programs of tests/windows run under Wine (wine64 the loader,
  # wine the `wine` command)
  wine64 wine
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq >/dev/null
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
