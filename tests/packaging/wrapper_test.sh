#!/usr/bin/env bash
# The wrapper morvane.sh under each shell users run it with (bash, dash,
# busybox's sh), started as cron and a terminal start it and sourced as task
# runners source it, with a stand-in program that says where it runs, with
# which words and as which process, and ends with code 7.
#   wrapper_test.sh WRAPPER TASK_RUNNER
set -uo pipefail
wrapper=$(realpath "$1")
task_runner=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
check() { # check NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then
    echo "ok: $1"
  else
    echo "FAILED: $1"
    echo "  expected: $2"
    echo "  got:      $3"
    failures=$((failures + 1))
  fi
}

app="$work/app" elsewhere="$work/elsewhere"
mkdir -p "$app" "$elsewhere"
cp "$wrapper" "$app/morvane.sh"
cat >"$app/morvane" <<'EOF'
#!/bin/sh
words=
for word in "$@"; do words="$words [$word]"; done
echo "program: pid $$ in $(pwd) with the words:$words"
exit 7
EOF
chmod 755 "$app/morvane"
ln -s ../app/morvane.sh "$elsewhere/jd_morvane.sh"

# A runner of that shell: it enters a folder, sources a file there with its
# own words standing, and says what the file left behind.
cat >"$work/runner.sh" <<'EOF'
cd "$1" || exit 1
file=$2
set -- now "a runner's words"
. "$file"
code=$?
echo "runner: code $code in $(pwd), words $#, left behind:${self+ self}${folder+ folder}${target+ target}${line+ line}"
EOF

shells=(bash dash "busybox sh")
for shell in "${shells[@]}"; do
  # Started by its path and through a link from another folder: the shell
  # becomes the program (the same process), which gets the words.
  for way in "$app/morvane.sh" jd_morvane.sh; do
    out=$(cd "$elsewhere" && { $shell "$way" --version "two words" & echo "started: pid $!"; wait $!; echo "code $?"; })
    pid=$(sed -n 's/^started: pid //p' <<<"$out")
    check "$shell $way: the program itself, in its folder, with the words" \
      "program: pid $pid in $app with the words: [--version] [two words]|code 7" \
      "$(grep -v '^started' <<<"$out" | paste -sd'|')"
  done
  # Sourced by a runner of the same shell from the wrapper's folder: the
  # program in its folder, no runner's word, its code the file's, the
  # runner's shell as it was.
  out=$($shell "$work/runner.sh" "$app" ./morvane.sh 2>&1)
  check "$shell sourced from its folder" \
    "program: pid * in $app with the words:|runner: code 7 in $app, words 2, left behind:" \
    "$(sed 's/pid [0-9]*/pid */' <<<"$out" | paste -sd'|')"
done

# Sourced by its path from another folder: bash names the file; the other
# shells cannot, and say so.
out=$(bash "$work/runner.sh" "$elsewhere" "$app/morvane.sh" 2>&1)
check "bash sourced from another folder" \
  "program: pid * in $app with the words:|runner: code 7 in $elsewhere, words 2, left behind:" \
  "$(sed 's/pid [0-9]*/pid */' <<<"$out" | paste -sd'|')"
for shell in dash "busybox sh"; do
  out=$($shell "$work/runner.sh" "$elsewhere" "$app/morvane.sh" 2>&1)
  check "$shell sourced from another folder" \
    "morvane.sh: 被 source 时找不到本文件：当前文件夹 $elsewhere 中没有 morvane.sh（请在它所在的文件夹中 source 它，或用 sh 运行它）|runner: code 127 in $elsewhere, words 2, left behind:" \
    "$(paste -sd'|' <<<"$out")"
done

# The scheduler panel's own runner: bash, from inside a function.
mkdir -p "$work/scripts"
cp -a "$app" "$work/scripts/morvane"
out=$(cd / && SCRIPTS_FOLDER="$work/scripts" bash "$task_runner" morvane/morvane.sh now 2>&1)
check "the panel's runner" "program: pid * in $work/scripts/morvane with the words:|task: ended with code 7 in $work/scripts/morvane" \
  "$(grep -v '^task: started' <<<"$out" | sed 's/pid [0-9]*/pid */' | paste -sd'|')"

# No program in the folder: said, code 127.
rm "$app/morvane"
out=$(cd / && dash "$app/morvane.sh" 2>&1)
check "no program" "morvane.sh: $app 中没有可执行的 morvane 程序|127" "$out|$?"

[ "$failures" -eq 0 ] || { echo "wrapper_test: $failures check(s) failed"; exit 1; }
