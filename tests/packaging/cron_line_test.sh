#!/usr/bin/env bash
# The cron example's line, run as cron runs it (each "\%" read as "%", by
# sh, from the home folder) with a stand-in program that ends with code 3:
# the run's output lands in log/cron-DATE.log between a start line and an
# end line with the code, a log older than a week is removed, and a missing
# folder runs nothing.
#   cron_line_test.sh CRON_EXAMPLE_IN
set -uo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
mkdir -p "$work/bin" "$work/home/morvane-run/log"
printf '#!/bin/sh\necho "stand-in ran, MORVANE_EXIT_WAIT=$MORVANE_EXIT_WAIT, in $(pwd)"\nexit 3\n' >"$work/bin/morvane"
chmod 755 "$work/bin/morvane"
line=$(grep -v '^#' "$1" | grep -m1 .)
command=$(printf '%s' "${line#* * * * * }" | sed "s|@MORVANE_BINDIR@|$work/bin|g; s|\\\\%|%|g")
touch -d '10 days ago' "$work/home/morvane-run/log/cron-2000-01-01.log"
HOME="$work/home" sh -c "cd \"\$HOME\" && $command"
log="$work/home/morvane-run/log/cron-$(date +%F).log"
[ -f "$log" ] || fail "no log/cron-$(date +%F).log"
grep -q '^== start ' "$log" || fail "no start line"
grep -qx "stand-in ran, MORVANE_EXIT_WAIT=0, in $work/home/morvane-run" "$log" || fail "the program did not run in the folder with MORVANE_EXIT_WAIT=0"
grep -q '^== end .*, exit code 3$' "$log" || fail "no end line with the code"
[ ! -e "$work/home/morvane-run/log/cron-2000-01-01.log" ] || fail "a log older than a week was kept"
rm -rf "$work/home/morvane-run"
HOME="$work/home" sh -c "cd \"\$HOME\" && $command" 2>/dev/null
[ ! -e "$work/home/log" ] || fail "with no folder the line ran in the home folder"
if [ "$failures" -ne 0 ]; then
  cat "$log" 2>/dev/null
  exit 1
fi
echo "ok: the cron line logs each run with its code, keeps a week, and runs nothing without its folder"
