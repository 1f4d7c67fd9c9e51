#!/usr/bin/env bash
# Wine for the Windows tests under CTest (label windows), one Wine folder and
# one wine server for the whole run:
#   wine.sh start           prepares the Wine folder and starts its server
#                           (the fixture the tests require)
#   wine.sh run COMMAND...  runs COMMAND with Wine's variables set (WINE names
#                           the wine64 loader), in the folder it is called from
#   wine.sh stop            stops the server
# MORVANE_WINDOWS_BUILD names the Windows build (scripts/windows makes it).
# Ends with 77 (skipped) where Wine or that build is missing.
set -euo pipefail
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
build="${MORVANE_WINDOWS_BUILD:?MORVANE_WINDOWS_BUILD names the Windows build}"
skip() { echo "wine: skipped: $*"; exit 77; }
[ -x "$wine" ] || skip "Wine is not installed (scripts/install-deps windows)"
[ -f "$build/morvane.exe" ] || skip "$build/morvane.exe is not built (bash scripts/windows)"

export WINE="$wine"
export WINEPREFIX="${MORVANE_WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/morvane/wineprefix}"
export WINEDEBUG=-all
# No Mono or Gecko: console programs need neither, and nothing is downloaded.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win64

case "${1:-}" in
  start)
    # The server is started before any program, apart from every test's
    # output, so that no test's output pipe is held open by it. The first
    # call makes the Wine folder.
    mkdir -p "$WINEPREFIX"
    "$server" -k 2>/dev/null || true
    "$server" -p </dev/null >/dev/null 2>&1
    "$wine" wineboot --init </dev/null >"$WINEPREFIX/wineboot.log" 2>&1 ||
      { echo "wine: Wine could not prepare $WINEPREFIX:" >&2; cat "$WINEPREFIX/wineboot.log" >&2; exit 1; }
    echo "wine: $WINEPREFIX ready"
    ;;
  run)
    shift
    exec "$@"
    ;;
  stop) "$server" -k 2>/dev/null || true ;;
  *) echo "usage: wine.sh start|run COMMAND...|stop" >&2; exit 2 ;;
esac
