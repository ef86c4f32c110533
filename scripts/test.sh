#!/usr/bin/env bash
# Installs what is missing, builds the release and the sanitizer trees and runs every test
# (the ThreadSanitizer tree runs the tests of what works on threads), then runs each fuzz
# target for a minute.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Tests on explicitly: a tree configured without them keeps that in its cache.
"$root/scripts/build.sh" build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVANIC_TESTS=ON
# Line tables only in the sanitizer tree: its reports name files and lines, and it
# builds and links much faster than with full debugging information.
"$root/scripts/build.sh" build/asan -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DTRELVANIC_SANITIZE=ON -DTRELVANIC_TESTS=ON
export QT_QPA_PLATFORM=offscreen
echo "== release tests"
ctest --test-dir "$root/build/release" -j"$(nproc)" --output-on-failure --no-tests=error
echo "== AddressSanitizer + UndefinedBehaviorSanitizer tests"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build/asan" -j"$(nproc)" --output-on-failure --no-tests=error
echo "== ThreadSanitizer tests"
"$root/scripts/build.sh" build/tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRELVANIC_SANITIZE_THREAD=ON \
  -DTRELVANIC_TESTS=ON --target thread_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$root/tests/tsan_suppressions.txt \
  ctest --test-dir "$root/build/tsan" -j"$(nproc)" --output-on-failure --no-tests=error
echo "== fuzz targets (clang, libFuzzer)"
"$root/scripts/fuzz.sh"
