#!/usr/bin/env bash
# The proofs of the static Linux programs (scripts/build-static), as users
# meet them, one case per call; CTest runs each case as a test
# (tests/static/CMakeLists.txt, labels static, android, panel):
#   proofs.sh programs                 builds the three programs and lists
#                                      them (the other cases' fixture)
#   proofs.sh CASE [ARGUMENT]          one case, below
# The demo world (morvane-sandbox, named by MORVANE_SANDBOX, served natively)
# is walked by each program
#   - x86-64, inside empty roots (as root: chroot), each holding only the
#     program, its run folder, a trust bundle and /etc/hosts, no libc and no
#     loader: empty-root, busybox, gbk, bundles, unknown-zone, no-bundle;
#   - as the Android terminal starts it: names and zones from $PREFIX
#     (terminal), under Android's app system-call filter of one version
#     (filter VERSION: any call outside the list ends it), and --version and
#     an empty folder under the oldest and newest filters (filter-empty);
#   - arm64 and armv7 under qemu-user-static (qemu ARCH), every call they make
#     (qemu's trace) held to the app filter of every Android version;
#   - the wrapper morvane.sh sourced by a scheduler panel's task runner
#     (panel ARCH), started by sh as cron does (cron), and a program that may
#     not be run (not-executable);
#   - a board's package (board arm64|armhf: scripts/package --check);
#   - the container image under podman with runc (image).
# Each case works in MORVANE_PROOF_WORK (a folder of its own), prints an
# "ok:" or "FAILED:" line per check and ends with 1 if one failed, or with 77
# (skipped) when this machine cannot run it: no root for chroot, no emulator.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
case_name="${1:?usage: proofs.sh CASE [ARGUMENT]}"
argument="${2:-}"
programs_list="$root/build/static/programs.txt"
skip() { echo "proofs: skipped: $*"; exit 77; }
needs_root() { [ "$(id -u)" -eq 0 ] || skip "the empty roots need chroot: run as root"; }
needs_command() { command -v "$1" >/dev/null || skip "$1 is not installed (scripts/install-deps static)"; }

# shellcheck source=../../scripts/lib/arches.sh
source "$root/scripts/lib/arches.sh"
if [ "$case_name" = programs ]; then
  mkdir -p "$(dirname "$programs_list")"
  bash scripts/build-static all >"$programs_list.new"
  mv "$programs_list.new" "$programs_list"
  cat "$programs_list"
  exit 0
fi
# Each program by its architecture, the last part of its name.
declare -A program_of=()
[ -f "$programs_list" ] || { echo "proofs: $programs_list is missing: run the case programs first" >&2; exit 1; }
while read -r program; do program_of[${program##*-}]="$program"; done <"$programs_list"
for arch in "${MORVANE_ARCHES[@]}"; do
  [ -n "${program_of[$arch]:-}" ] || { echo "proofs: $programs_list names no $arch program" >&2; exit 1; }
done
x86=${program_of[x86_64]}
sandbox="${MORVANE_SANDBOX:?MORVANE_SANDBOX names morvane-sandbox}"
work="${MORVANE_PROOF_WORK:?MORVANE_PROOF_WORK names a folder for the case}"
rm -rf "$work" && mkdir -p "$work"

failures=0
fail() { echo "FAILED: $*" >&2; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# shellcheck source=../../scripts/lib/sandbox.sh
source "$root/scripts/lib/sandbox.sh"
sandbox_script=proofs
trap sandbox_stop EXIT
# start_sandbox DIR: the demo world on loopback, serving DIR/shopid.txt;
# its environment in DIR/env.
start_sandbox() { sandbox_start "$1" --shop-ids "$1/shopid.txt"; }
# run_environment DIR [SED]: the sandbox's addresses for the run (every
# MORVANE_ variable but the cookies), as NAME=value lines, edited by SED.
run_environment() { (. "$1/env" && env | grep '^MORVANE_' | grep -v '^MORVANE_SANDBOX_COOKIES=' | sed "${2:-}" | sort); }
# config DIR: the run's settings in DIR/MorvaneConfig.ini, mail included.
config() { sandbox_config "$1/MorvaneConfig.ini" "$1" +smtp; }

# make_root DIR PROGRAM: an empty root with the program and its run folder
# in /app (settings, shop list), and /etc/hosts; nothing else.
make_root() {
  local dir="$1" program="$2"
  rm -rf "$dir/root" && mkdir -p "$dir/root/app" "$dir/root/etc"
  cp "$program" "$dir/root/app/morvane"
  cp "$dir/MorvaneConfig.ini" "$dir/shopid.txt" "$dir/root/app/"
  printf '127.0.0.1 localhost\n::1 localhost\n' >"$dir/root/etc/hosts"
}

# The processes under PID, itself included, that have none under them: the
# program, however many shells or runners stand between PID and it.
leaves_of() {
  local children child
  children=$(cat /proc/[0-9]*/stat 2>/dev/null | awk -v parent="$1" '$4 == parent { print $1 }')
  if [ -z "$children" ]; then
    echo "$1"
    return
  fi
  for child in $children; do leaves_of "$child"; done
}

# run_until_done LOG COMMAND...: runs the command until the program's closing
# wait, ends that wait as a user does (Ctrl+C to the program) and gives the
# command's exit code.
run_until_done() {
  local log="$1" pid code=0 waited=0
  shift
  "$@" </dev/null >"$log" 2>&1 &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    if grep -q "进程睡眠10分钟后自动退出" "$log"; then
      # shellcheck disable=SC2046
      kill -INT $(leaves_of "$pid") 2>/dev/null || true
      break
    fi
    sleep 0.2
    waited=$((waited + 1))
    if [ "$waited" -gt 900 ]; then
      kill -KILL "$pid" 2>/dev/null || true
      echo "(did not reach its closing wait within three minutes)" >>"$log"
      break
    fi
  done
  wait "$pid" || code=$?
  return "$code"
}

# check_walk NAME DIR CODE LOG APP: what a whole demo walk leaves.
check_walk() {
  local name="$1" dir="$2" code="$3" log="$4" app="$5" ok=1
  [ "$code" -eq 0 ] || { fail "$name: exit code $code"; ok=0; }
  ! grep -q "参数配置有误" "$log" || { fail "$name: the settings were not read"; ok=0; }
  grep -q "###【本次统计" "$log" || { fail "$name: no statistics"; ok=0; }
  grep -q "本次总累计获得：[1-9]" "$log" || { fail "$name: no bean was gained"; ok=0; }
  [ -s "$app/log/memory.json" ] || { fail "$name: no progress record"; ok=0; }
  [ "$(find "$app/log" -name '*.txt' | wc -l)" -ge 2 ] || { fail "$name: the record files are missing"; ok=0; }
  local channel
  for channel in Telegram PushPlus Bark 企业微信 邮件; do
    grep -q "^\[push\] $channel:" "$dir/sandbox.log" || { fail "$name: no $channel push reached the sandbox"; ok=0; }
  done
  if [ "$ok" = 1 ]; then pass "$name"; else sed 's/^/    /' "$log" | tail -40 >&2; fi
}

# walk_in_root NAME DIR PROGRAM [ENV...]: a fresh demo world and an empty
# root, the program run in it with the sandbox's addresses (edited by the sed
# expression ROOT_ADDRESSES, when set) and ENV.
walk_in_root() {
  local name="$1" dir="$2" program="$3" code=0
  shift 3
  start_sandbox "$dir"
  config "$dir"
  make_root "$dir" "$program"
  ROOT_CA="$(sandbox_value "$dir" SSL_CERT_FILE)"
  [ "${ROOT_SETUP:-}" = "" ] || "$ROOT_SETUP" "$dir/root"
  mapfile -t vars < <(run_environment "$dir" "${ROOT_ADDRESSES:-}")
  local command
  read -ra command <<<"${ROOT_COMMAND:-/app/morvane}"
  WALK_STARTED=$(date +%s)
  run_until_done "$dir/run.log" env -i "${vars[@]}" "$@" "$(command -v chroot)" "$dir/root" "${command[@]}" || code=$?
  WALK_ENDED=$(date +%s)
  sandbox_stop
  WALK_CODE=$code
}

# check_time NAME LOG ZONE [UTC]: the walk's times (its statistics line) are
# ZONE's local time, as this machine's zone files give it, between the
# walk's start and end; with UTC they end in " UTC", and without it they do
# not.
check_time() {
  local name="$1" log="$2" zone="$3" mark="${4:+ UTC}" stamp first last
  stamp="$(sed -n 's/.*###【本次统计 \(.*\)】###.*/\1/p' "$log" | head -n1)"
  first="$(TZ="$zone" date -d "@$WALK_STARTED" '+%Y-%m-%d %H:%M:%S')$mark"
  last="$(TZ="$zone" date -d "@$WALK_ENDED" '+%Y-%m-%d %H:%M:%S')$mark"
  if [ "${#stamp}" -eq "${#first}" ] && ! [[ "$stamp" < "$first" ]] && ! [[ "$stamp" > "$last" ]]; then
    pass "$name: the times are $zone's ($stamp)"
  else
    fail "$name: the statistics' time \"$stamp\" is not $zone's, between \"$first\" and \"$last\""
  fi
}

# The Android terminal's prefix, where it keeps its bundle, names and zones.
termux=/data/data/com.termux/files/usr
with_bundle() { cp "$ROOT_CA" "$1/ca.pem"; }

# The program alone, with the bundle named by SSL_CERT_FILE.
case_empty_root() {
  needs_root
  ROOT_SETUP=with_bundle walk_in_root "x86-64 in an empty root" "$work" "$x86" SSL_CERT_FILE=/ca.pem
  check_walk "x86-64 in an empty root" "$work" "$WALK_CODE" "$work/run.log" "$work/root/app"
  check_time "no TZ and no /etc/localtime" "$work/run.log" UTC UTC
  if [ -n "$(find "$work/root" -name 'ld-*' -o -name 'libc.*' -o -name '*.so*')" ]; then
    fail "the empty root holds a loader or a library"
  fi
}

# The panel wrapper, started by busybox's sh as the root's only shell.
with_busybox() { with_bundle "$1"; mkdir -p "$1/bin"; cp /bin/busybox "$1/bin/sh"; cp packaging/linux/morvane.sh "$1/app/"; }
case_busybox() {
  needs_root
  needs_command busybox
  ROOT_SETUP=with_busybox ROOT_COMMAND="/bin/sh /app/morvane.sh" walk_in_root "the panel wrapper under busybox sh" \
    "$work" "$x86" SSL_CERT_FILE=/ca.pem
  check_walk "the panel wrapper under busybox sh" "$work" "$WALK_CODE" "$work/run.log" "$work/root/app"
}

# A configuration file saved as GBK (a Chinese comment), as a Chinese
# Windows editor saves it: read, and left byte for byte as it was; with a
# zone that has no file in the root (built in).
with_gbk_config() {
  with_bundle "$1"
  { printf '# 京豆入会的设置\n'; cat "$1/app/MorvaneConfig.ini"; } | iconv -f UTF-8 -t GBK >"$1/app/gbk.ini"
  mv "$1/app/gbk.ini" "$1/app/MorvaneConfig.ini"
  cp "$1/app/MorvaneConfig.ini" "$1/../gbk-before.ini"
}
case_gbk() {
  needs_root
  ROOT_SETUP=with_gbk_config walk_in_root "a GBK configuration file" "$work" "$x86" SSL_CERT_FILE=/ca.pem \
    TZ=Asia/Shanghai
  check_walk "a GBK configuration file in an empty root" "$work" "$WALK_CODE" "$work/run.log" "$work/root/app"
  check_time "TZ=Asia/Shanghai without zone files" "$work/run.log" Asia/Shanghai
  if cmp -s "$work/gbk-before.ini" "$work/root/app/MorvaneConfig.ini"; then
    pass "the GBK configuration file was left as it was"
  else
    fail "the GBK configuration file was changed"
  fi
}

# The bundle at each well-known place in turn, SSL_CERT_FILE unset; the
# folders hold it under its hashed name, as systems keep theirs.
at_place() {
  if [ "${BUNDLE_PLACE%/}" != "$BUNDLE_PLACE" ]; then
    mkdir -p "$1$BUNDLE_PLACE"
    cp "$ROOT_CA" "$1$BUNDLE_PLACE$(openssl x509 -noout -subject_hash -in "$ROOT_CA").0"
  else
    mkdir -p "$(dirname "$1$BUNDLE_PLACE")"
    cp "$ROOT_CA" "$1$BUNDLE_PLACE"
  fi
}
case_bundles() {
  needs_root
  local place dir
  for place in /etc/ssl/certs/ca-certificates.crt /etc/pki/tls/certs/ca-bundle.crt \
               /etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem /etc/ssl/ca-bundle.pem /etc/ssl/cert.pem \
               "$termux/etc/tls/cert.pem" /etc/ssl/certs/ /system/etc/security/cacerts/; do
    BUNDLE_PLACE="$place"
    dir="$work/$(echo "$place" | tr -c 'a-z0-9\n' '-' | sed 's/^-*//; s/-*$//')"
    ROOT_SETUP=at_place walk_in_root "bundle at $place" "$dir" "$x86" PREFIX="$termux"
    check_walk "the bundle found at $place" "$dir" "$WALK_CODE" "$dir/run.log" "$dir/root/app"
  done
}

# A zone with daylight saving and no file in the root: one line names it,
# and the times are UTC, marked.
case_unknown_zone() {
  needs_root
  ROOT_SETUP=with_bundle walk_in_root "an unknown zone" "$work" "$x86" SSL_CERT_FILE=/ca.pem TZ=Europe/Paris
  check_walk "an unknown zone" "$work" "$WALK_CODE" "$work/run.log" "$work/root/app"
  check_time "TZ=Europe/Paris without zone files" "$work/run.log" UTC UTC
  if [ "$(grep -c "找不到时区 Europe/Paris 的时区文件" "$work/run.log")" -eq 1 ]; then
    pass "the zone found nowhere is named in one line"
  else
    fail "no single line names the zone found nowhere"
  fi
}

# No bundle at all: one clear line, and the run ends at the notice, whose
# server heard no request (nothing reached it over an unverified connection).
case_no_bundle() {
  needs_root
  ROOT_SETUP="" walk_in_root "no bundle" "$work" "$x86"
  # (Linux keeps the low 8 bits of the exit code 666: 154.)
  if [ "$WALK_CODE" -eq 154 ] && [ "$(grep -c "找不到受信任的根证书" "$work/run.log")" -eq 1 ] &&
     grep -q "SSL_CERT_FILE" "$work/run.log" && grep -q "SSL certificate problem" "$work/run.log" &&
     ! grep -q '^\[push\]' "$work/sandbox.log"; then
    pass "no bundle: one clear line, the connection refused unverified, code 666, nothing sent"
  else
    fail "no bundle (code $WALK_CODE)"
    sed 's/^/    /' "$work/run.log" >&2
  fi
}

# The Android terminal: no /etc/resolv.conf and no /etc/hosts; its own
# resolv.conf under $PREFIX names a name server on loopback, which alone
# knows "localhost"; its zone files, too, live under $PREFIX/share/zoneinfo.
android_root() {
  with_bundle "$1"
  rm -f "$1/etc/hosts"
  mkdir -p "$1$termux/etc" "$1$termux/share/zoneinfo/America"
  printf '# the terminal'"'"'s own\nnameserver 127.0.0.1\n' >"$1$termux/etc/resolv.conf"
  cp /usr/share/zoneinfo/America/New_York "$1$termux/share/zoneinfo/America/"
}
case_terminal() {
  needs_root
  python3 tests/static/name_server.py 127.0.0.1 53 localhost >"$work/name-server.log" 2>&1 &
  name_server_pid=$!
  trap 'sandbox_stop; kill "$name_server_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 50); do grep -q ready "$work/name-server.log" && break; sleep 0.1; done
  ROOT_SETUP=android_root ROOT_ADDRESSES='s/127\.0\.0\.1/localhost/' walk_in_root "names from \$PREFIX/etc/resolv.conf" \
    "$work/walk" "$x86" SSL_CERT_FILE=/ca.pem PREFIX="$termux" TZ=America/New_York
  kill "$name_server_pid" 2>/dev/null || true
  check_walk "names from \$PREFIX/etc/resolv.conf (the Android terminal)" "$work/walk" "$WALK_CODE" \
    "$work/walk/run.log" "$work/walk/root/app"
  check_time "TZ=America/New_York from \$PREFIX/share/zoneinfo" "$work/walk/run.log" America/New_York
}

# Android's app filter, as the Android terminal meets it: the launcher
# (static, inside the root) installs the filter of one version and starts
# the program, which finds the bundle and names as in the terminal ($PREFIX);
# strace, outside, names a call that the filter stopped.
lists=tests/static/android-app-syscalls
app_filter() {
  needs_command strace
  gcc -static -O2 -Wall -Wextra -o "$work/app_filter" tests/static/app_filter.c -lseccomp
}
under_filter() {
  mkdir -p "$1/bin" "$1$termux/etc/tls"
  cp "$ROOT_CA" "$1$termux/etc/tls/cert.pem"
  cp "$work/app_filter" "$1/bin/app_filter" && cp "$APP_LIST" "$1/app-syscalls.txt"
}
# strace, outside the filter, writes the call that it stopped into the file that follows.
trapped_into=(strace --seccomp-bpf -f -qq -e trace=none -e signal=SIGSYS -o)
# The list of an Android version ("android-8.0.0_r1", "main").
list_of() {
  local list="$lists/x86_64.$1.txt"
  [ -f "$list" ] || { echo "proofs: no list $list" >&2; exit 1; }
  echo "$list"
}
case_filter() {
  needs_root
  local version="$argument"
  APP_LIST="$(list_of "$version")"
  app_filter
  # (strace before chroot, through env: the walk's command is env's.)
  ROOT_SETUP=under_filter ROOT_COMMAND="/bin/app_filter /app-syscalls.txt /app/morvane" \
    walk_in_root "x86-64 under $version's filter" "$work/walk" "$x86" PREFIX="$termux" "${trapped_into[@]}" \
    "$work/trapped.txt"
  if ! python3 tests/static/app_calls.py trapped x86_64 "$work/trapped.txt" >"$work/verdict.txt"; then
    fail "x86-64 under Android's app filter of $version: $(cat "$work/verdict.txt")"
  fi
  check_walk "x86-64 under Android's app filter of $version" "$work/walk" "$WALK_CODE" "$work/walk/run.log" \
    "$work/walk/root/app"
}

# --version, and an empty folder (no settings: the run names them and waits
# a minute before it ends; Ctrl+C ends the wait, code 130), under the oldest
# and the newest list.
# under_app_filter ARGUMENT...: the program in $dir/app under $list's filter.
under_app_filter() {
  (cd "$dir/app" && exec env -i "${trapped_into[@]}" "$dir/trapped.txt" "$work/app_filter" "$root/$list" ./morvane "$@")
}
case_filter_empty() {
  app_filter
  local version list dir code said runner
  # (Oldest first; bionic's main branch is the newest.)
  for version in "$(printf '%s\n' "$lists"/x86_64.android-*.txt | sort -V | head -n1 | sed 's/.*x86_64\.//; s/\.txt$//')" main; do
    list="$(list_of "$version")"
    dir="$work/$version" && mkdir -p "$dir/app"
    cp "$x86" "$dir/app/morvane"
    code=0
    said="$(under_app_filter --version 2>&1)" || code=$?
    if [ "$code" -eq 0 ] && [[ "$said" == "Morvane v"* ]]; then
      pass "x86-64 --version under Android's app filter of $version"
    else
      fail "x86-64 --version under Android's app filter of $version: code $code, \"$said\"; $(
        python3 tests/static/app_calls.py trapped x86_64 "$dir/trapped.txt")"
    fi
    code=0
    under_app_filter </dev/null >"$dir/run.log" 2>&1 &
    runner=$!
    for _ in $(seq 100); do grep -q "都无法获取到您的cookies" "$dir/run.log" && break; sleep 0.1; done
    # shellcheck disable=SC2046
    kill -INT $(leaves_of "$runner") 2>/dev/null || true
    wait "$runner" || code=$?
    if [ "$code" -eq 130 ] && grep -q "都无法获取到您的cookies" "$dir/run.log"; then
      pass "x86-64 in an empty folder under Android's app filter of $version: the missing settings named, code 130"
    else
      fail "x86-64 in an empty folder under Android's app filter of $version: code $code; $(
        python3 tests/static/app_calls.py trapped x86_64 "$dir/trapped.txt")"
      sed 's/^/    /' "$dir/run.log" >&2
    fi
  done
}

# arm64 or armv7 under emulation, against the sandbox served natively;
# qemu applies no filter, so its trace of every call is the proof.
case_qemu() {
  local arch="$argument"
  [ -n "${ARCH_QEMU[$arch]:-}" ] || { echo "proofs: $arch is not an emulated architecture" >&2; exit 1; }
  local program=${program_of[$arch]} qemu=${ARCH_QEMU[$arch]} list_arch=${ARCH_SYSCALLS[$arch]} name="$arch under qemu"
  local code=0
  needs_command "$qemu"
  start_sandbox "$work"
  config "$work"
  mkdir -p "$work/app"
  cp "$program" "$work/app/morvane"
  cp "$work/MorvaneConfig.ini" "$work/shopid.txt" "$work/app/"
  mapfile -t vars < <(run_environment "$work")
  run_until_done "$work/run.log" env -i "${vars[@]}" SSL_CERT_FILE="$(sandbox_value "$work" SSL_CERT_FILE)" \
    "$qemu" -D "$work/trace.log" -strace "$work/app/morvane" || code=$?
  sandbox_stop
  check_walk "$name" "$work" "$code" "$work/run.log" "$work/app"
  if python3 tests/static/app_calls.py trace "$list_arch" "$work/trace.log" >"$work/calls.txt"; then
    pass "$name: every call is allowed by Android's app filter of every version ($(head -n1 "$work/calls.txt"))"
  else
    fail "$name: calls that Android's app filter stops:"
    grep STOPPED "$work/calls.txt" >&2 || cat "$work/calls.txt" >&2
  fi
}

# The wrapper as the scheduler panel's task runner meets it: the runner
# (tests/static/task_runner.sh, installed as .../usr/local/bin/task) enters
# the wrapper's folder under the scripts folder and sources it by its bare
# name from a function of its bash, with its own words; the panel's
# variables are exported. The cookie comes from them alone (the folder's
# MorvaneConfig.ini leaves it empty). ARCH's program runs natively, or through a
# stand-in that hands it to qemu.
# panel_folder DIR PROGRAM [QEMU]: the panel's tree in DIR, the bundle's
# files in DIR/scripts/morvane.
panel_folder() {
  local dir="$1" program="$2" qemu="${3:-}" app="$1/scripts/morvane"
  rm -rf "$dir/scripts" "$dir/usr" && mkdir -p "$app" "$dir/usr/local/bin"
  cp tests/static/task_runner.sh "$dir/usr/local/bin/task"
  cp packaging/linux/morvane.sh "$dir/shopid.txt" "$app/"
  sed 's/^JD_COOKIE = .*/JD_COOKIE =/' "$dir/MorvaneConfig.ini" >"$app/MorvaneConfig.ini"
  if [ -z "$qemu" ]; then
    cp "$program" "$app/morvane"
  else
    cp "$program" "$app/morvane-guest"
    printf '#!/bin/sh\nexec %s "${0%%/*}/morvane-guest" "$@"\n' "$qemu" >"$app/morvane"
    chmod 755 "$app/morvane"
  fi
}

# panel_task NAME DIR CODE WORD...: the task run by the runner, with the
# runner's WORDs, from the panel's own folder; checks the end line (the
# program's CODE, the runner still in the wrapper's folder), that the
# runner's shell kept its variables and functions, and that no runner's word
# reached the program. The panel's variables: PANEL_VARIABLES.
panel_task() {
  local name="$1" dir="$2" expected="$3" code=0 ok=1
  shift 3
  local app="$dir/scripts/morvane" log="$dir/task-$expected.log"
  mapfile -t vars < <(run_environment "$dir")
  run_until_done "$log" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin SCRIPTS_FOLDER="$dir/scripts" "${vars[@]}" \
    "${PANEL_VARIABLES[@]}" SSL_CERT_FILE="$(sandbox_value "$dir" SSL_CERT_FILE)" \
    bash -c 'cd "$1" && shift && exec "$@"' - "$dir" "$dir/usr/local/bin/task" morvane/morvane.sh "$@" || code=$?
  grep -qxF "task: ended with code $expected in $app" "$log" || { fail "$name: no end line with code $expected"; ok=0; }
  [ "$code" -eq 0 ] || { fail "$name: the runner itself ended with $code"; ok=0; }
  ! grep -q "task: the file left its mark" "$log" || { fail "$name: the wrapper changed the runner's shell"; ok=0; }
  ! grep -q "未知的参数" "$log" || { fail "$name: a runner's word reached the program"; ok=0; }
  [ ! -e "$dir/log" ] && [ ! -e "$dir/usr/local/bin/log" ] || { fail "$name: the program worked outside its folder"; ok=0; }
  if [ "$ok" = 1 ]; then pass "$name: $(tail -n1 "$log")"; else sed 's/^/    /' "$log" | tail -30 >&2; fi
}

# panel_runs NAME PROGRAM [QEMU]: each way a task ends, through the runner.
panel_runs() {
  local name="$1" program="$2" qemu="${3:-}" dir="$work" holder
  start_sandbox "$dir"
  config "$dir"
  panel_folder "$dir" "$program" "$qemu"
  PANEL_VARIABLES=("JD_COOKIE=$(sandbox_value "$dir" MORVANE_SANDBOX_COOKIES)" openCardBean=10 sleepNum=0)
  panel_task "$name: a whole walk" "$dir" 0 now
  check_walk "$name: a whole walk" "$dir" 0 "$dir/task-0.log" "$dir/scripts/morvane"
  grep -q "已获取并使用Env环境 Cookie" "$dir/task-0.log" || fail "$name: the panel's JD_COOKIE did not arrive"
  # Another run holds the folder: code 5 at once ("conc" starts one run per
  # account in the same folder).
  flock -o "$dir/scripts/morvane/log/morvane.lock" sleep 300 &
  holder=$!
  sleep 0.5
  panel_task "$name: the folder held by another run" "$dir" 5 conc JD_COOKIE 1
  # shellcheck disable=SC2046
  kill $(leaves_of "$holder") "$holder" 2>/dev/null || true
  wait "$holder" 2>/dev/null || true
  mv "$dir/scripts/morvane/shopid.txt" "$dir/shopid.moved"
  panel_task "$name: no shop list" "$dir" 2 desi JD_COOKIE 1
  mv "$dir/shopid.moved" "$dir/scripts/morvane/shopid.txt"
  # Neither the variables nor a MorvaneConfig.ini give a cookie.
  PANEL_VARIABLES=(openCardBean=10 sleepNum=0)
  mv "$dir/scripts/morvane/MorvaneConfig.ini" "$dir/config.moved"
  panel_task "$name: no cookie (ends after 60 s)" "$dir" 1 now
  mv "$dir/config.moved" "$dir/scripts/morvane/MorvaneConfig.ini"
  sandbox_stop
}
# A board's package (arm64, armhf) unpacked, its program running the demo
# under qemu.
case_board() {
  local arch
  arch="$(arch_of_deb "$argument")"
  [ -n "$arch" ] || { echo "proofs: no board $argument" >&2; exit 2; }
  needs_command "${ARCH_QEMU[$arch]}"
  bash scripts/package --check "$argument" 2>&1
}

# The panel's runner with ARCH's program: x86-64 natively, aarch64 under qemu.
case_panel() {
  local arch="$argument" qemu
  [ -n "${program_of[$arch]:-}" ] || { echo "proofs: no $arch program" >&2; exit 1; }
  qemu=${ARCH_QEMU[$arch]}
  [ -z "$qemu" ] || needs_command "$qemu"
  panel_runs "the panel's runner, $arch${qemu:+ under qemu}" "${program_of[$arch]}" "$qemu"
}

# As cron or a terminal starts it: `sh /path/morvane.sh` from another
# folder, under busybox's sh and dash, by its path and through a symbolic
# link; the settings from the folder's MorvaneConfig.ini, the arguments
# passed on.
case_cron() {
  needs_command busybox
  needs_command dash
  local way shell dir script code version
  for way in "busybox sh:morvane.sh" "dash:morvane.sh" "dash:link" "busybox sh:link"; do
    shell="${way%%:*}"
    dir="$work/$(echo "$way" | tr -c 'a-z\n' '-')"
    start_sandbox "$dir"
    config "$dir"
    rm -rf "$dir/app" "$dir/elsewhere" && mkdir -p "$dir/app" "$dir/elsewhere"
    cp "$x86" "$dir/app/morvane"
    cp packaging/linux/morvane.sh "$dir/MorvaneConfig.ini" "$dir/shopid.txt" "$dir/app/"
    script="$dir/app/morvane.sh"
    if [ "${way#*:}" = link ]; then
      ln -s ../app/morvane.sh "$dir/elsewhere/jd_morvane.sh"
      script=jd_morvane.sh
    fi
    mapfile -t vars < <(run_environment "$dir")
    code=0
    # shellcheck disable=SC2086
    run_until_done "$dir/run.log" env -i PATH=/usr/bin:/bin "${vars[@]}" SSL_CERT_FILE="$(sandbox_value "$dir" SSL_CERT_FILE)" \
      bash -c 'cd "$1" && shift && exec "$@"' - "$dir/elsewhere" $shell "$script" || code=$?
    sandbox_stop
    check_walk "$shell ${way#*:} from another folder" "$dir" "$code" "$dir/run.log" "$dir/app"
    [ ! -e "$dir/elsewhere/log" ] || fail "$shell ${way#*:}: the program worked outside its folder"
    # shellcheck disable=SC2086
    version="$(cd "$dir/elsewhere" && $shell "$script" --version 2>&1)" && [[ "$version" == "Morvane v"* ]] ||
      fail "$shell ${way#*:} --version: \"$version\""
  done
}

# A program that may not be run (no x bit, or on Android's shared storage,
# where no file may be run): the wrapper says what to do, code 127.
case_not_executable() {
  needs_command dash
  local dir="$work" code=0 said
  cp packaging/linux/morvane.sh "$dir/" && cp "$x86" "$dir/morvane" && chmod 644 "$dir/morvane"
  said="$(cd / && dash "$dir/morvane.sh" 2>&1)" || code=$?
  if [ "$code" -eq 127 ] && [[ "$said" == *"morvane 不能执行：请运行 chmod +x morvane"*"/sdcard"* ]]; then
    pass "a program that may not be run: code 127 and what to do"
  else
    fail "a program that may not be run: code $code, \"$said\""
  fi
}

# The container image (tools/oci_image.py) of the x86-64 program, loaded
# into Debian's podman and run with runc as docs/platforms.md runs it: the
# demo world over --network=host, the run folder mounted at /data, the root
# read-only; a whole walk ends with code 0 right after its report (the
# image sets MORVANE_EXIT_WAIT=0), its record files on the volume, written
# by the image's own user (10001) when podman runs as root; and --version.
case_image() {
  needs_command podman
  needs_command runc
  local dir="$work" image="$work/image.tar" name version code=0 said
  version="$(basename "$x86")" && version="${version#morvane-}" && version="${version%-linux-x86_64}"
  python3 tools/oci_image.py --version "$version" --program amd64="$x86" \
    --notices build/static-x86_64/notices/THIRD-PARTY.md --licence LICENSE --out "$image"
  local podman=(podman --runtime runc)
  name="$("${podman[@]}" load -q -i "$image" 2>&1 | sed -n 's/^Loaded image[^:]*: //p' | tail -n1)"
  [ -n "$name" ] || { fail "podman load: $("${podman[@]}" load -i "$image" 2>&1 | tail -n3)"; return; }
  local run=("${podman[@]}" run --rm --network=host --read-only --ulimit nofile=1024:1024
    --ulimit nproc=1000:1000)
  if ! said="$("${run[@]}" "$name" --version 2>&1)"; then
    "${podman[@]}" rmi "$name" >/dev/null 2>&1 || true
    case "$said" in
      *"OCI runtime"* | *runc* | *cgroup* | *namespace* | *"operation not permitted"*)
        skip "no container can start here: $(echo "$said" | tail -n1)" ;;
    esac
    fail "the image's --version: \"$said\""
    return
  fi
  [[ "$said" == "Morvane v$version" ]] && pass "the image's --version: $said" || fail "the image's --version: \"$said\""

  start_sandbox "$dir"
  config "$dir"
  mkdir -p "$dir/data" && cp "$dir/MorvaneConfig.ini" "$dir/shopid.txt" "$dir/data/"
  # The sandbox's authority, readable by the image's user (the sandbox
  # keeps its own copy private).
  mkdir -p "$dir/ca" && cp "$(sandbox_value "$dir" SSL_CERT_FILE)" "$dir/ca/ca.pem" && chmod -R a+rX "$dir/ca"
  { run_environment "$dir"; echo "SSL_CERT_FILE=/ca/ca.pem"; } >"$dir/container.env"
  if [ "$(id -u)" -eq 0 ]; then chown -R 10001:10001 "$dir/data"; else chmod -R a+rwX "$dir/data"; fi
  "${run[@]}" -v "$dir/data:/data" -v "$dir/ca:/ca:ro" --env-file "$dir/container.env" \
    "$name" </dev/null >"$dir/run.log" 2>&1 || code=$?
  sandbox_stop
  "${podman[@]}" rmi "$name" >/dev/null 2>&1 || true
  check_walk "the image under podman, the root read-only" "$dir" "$code" "$dir/run.log" "$dir/data"
  grep -q "进程不等待，立即退出（MORVANE_EXIT_WAIT=0）" "$dir/run.log" && pass "no closing wait in the image" ||
    fail "the image's run waited or said nothing of its wait"
  if [ "$(id -u)" -eq 0 ]; then
    [ "$(stat -c %u "$dir/data/log/memory.json" 2>/dev/null)" = 10001 ] &&
      pass "the record is written by the image's user" || fail "log/memory.json is not the image's user's"
  fi
}

case "$case_name" in
  empty-root | busybox | gbk | bundles | unknown-zone | no-bundle | terminal | filter-empty | cron | not-executable | image) ;;
  filter | qemu | panel | board) [ -n "$argument" ] || { echo "proofs: $case_name needs its argument" >&2; exit 2; } ;;
  *) echo "proofs: no case $case_name" >&2; exit 2 ;;
esac
"case_${case_name//-/_}"
if [ "$failures" -ne 0 ]; then
  echo "proofs: $case_name${argument:+ $argument}: $failures check(s) failed" >&2
  exit 1
fi
echo "proofs: $case_name${argument:+ $argument}: every check passed"
