#!/usr/bin/env bash
# The web build checked in headless Chromium against the native build:
# builds build-web/ (scripts/web.sh, with the data files of the native build
# NATIVE), then runs tests/web/browser_test.py with NATIVE's roroz-capture.
#
#   bash tests/web/browser_check.sh NATIVE [WORK]
#
# NATIVE is a built native build folder (default build); WORK the scratch
# folder of the comparison (default build-test-web, emptied first).
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
cd "$top"
native=${1:-build}
work=${2:-build-test-web}
bash scripts/web.sh --native "$native"
rm -rf "$work"
/usr/bin/python3 tests/web/browser_test.py build-web "$native/roroz-capture" "$work"
