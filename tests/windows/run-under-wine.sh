#!/usr/bin/env bash
# Runs the Windows loader on the Windows module under wine, headless, in a wine prefix of its own
# (created on the first run).
# Usage: run-under-wine.sh WINE64 LOADER.exe BUNDLE_FOLDER WINEPREFIX
set -euo pipefail
wine=$1
loader=$2
bundle=$3
mkdir -p "$4"
export WINEPREFIX=$(cd "$4" && pwd)
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no .NET or HTML engine installation
unset DISPLAY WAYLAND_DISPLAY
# Wine maps the root of the file system to drive Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
status=0
"$wine" "$loader" "$(windows_path "$(cd "$bundle" && pwd)")" || status=$?
"$(dirname "$wine")/wineserver" -w 2>/dev/null || true
exit $status
