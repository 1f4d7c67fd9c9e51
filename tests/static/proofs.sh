#!/usr/bin/env bash
# Proof of the static Linux programs (scripts/build-static), as users meet
# them: the sandbox's demo world (served natively by the release build)
# walked by each program
#   - x86-64, inside empty roots: a chroot holding only the program, its run
#     folder, a trust bundle and /etc/hosts, no libc and no loader;
#       * SSL_CERT_FILE naming the bundle, and the panel wrapper started by
#         busybox's sh as the root's /bin/sh;
#       * the bundle at each well-known place in turn, SSL_CERT_FILE unset;
#       * no bundle at all: one clear line, and no request is heard;
#       * no /etc/resolv.conf but $PREFIX/etc/resolv.conf (the Android
#         terminal's) naming a name server on loopback;
#       * a GBK configuration file, left as it was;
#       * local time with no TZ and no /etc/localtime (UTC, marked), with
#         a zone that has no file (built in, or UTC and said), and with
#         zone files under $PREFIX/share/zoneinfo;
#       * under Android's app system-call filter of every version
#         (tests/static/android-app-syscalls/), as the Android terminal
#         starts it: any call outside the list ends it;
#   - arm64 and armv7 under qemu-user-static, every call they make (qemu's
#     trace) held to the app filter of every Android version;
#   - the wrapper morvane.sh sourced by a scheduler panel's task runner
#     (x86-64, and arm64 under qemu), and started by sh as cron does.
# Runs as root (chroot).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
[ "$(id -u)" -eq 0 ] || { echo "test-static: the empty roots need chroot: run as root" >&2; exit 1; }
bash scripts/install-deps static
mkdir -p build/static
bash scripts/build-static all >build/static/programs.txt || { echo "test-static: the static programs were not built" >&2; exit 1; }
# shellcheck source=lib/arches.sh
source "$root/scripts/lib/arches.sh"
# Each program by its architecture, the last part of its name.
declare -A program_of=()
while read -r program; do program_of[${program##*-}]="$program"; done <build/static/programs.txt
for arch in "${MORVANE_ARCHES[@]}"; do
  [ -n "${program_of[$arch]:-}" ] || { echo "test-static: build-static did not name the $arch program" >&2; exit 1; }
done
x86=${program_of[x86_64]}
cmake --build --preset release -j"$(nproc)" >/dev/null
sandbox="$root/build/release/bin/morvane-sandbox"
work="$root/build/static/proof"
rm -rf "$work" && mkdir -p "$work"

failures=0
fail() { echo "test-static: FAILED: $*" >&2; failures=$((failures + 1)); }
pass() { echo "test-static: ok: $*"; }

# shellcheck source=lib/sandbox.sh
source "$root/scripts/lib/sandbox.sh"
sandbox_script=test-static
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

# The program alone, with the bundle named by SSL_CERT_FILE.
with_bundle() { cp "$ROOT_CA" "$1/ca.pem"; }
ROOT_SETUP=with_bundle walk_in_root "x86-64 in an empty root" "$work/empty" "$x86" SSL_CERT_FILE=/ca.pem
check_walk "x86-64 in an empty root" "$work/empty" "$WALK_CODE" "$work/empty/run.log" "$work/empty/root/app"
check_time "no TZ and no /etc/localtime" "$work/empty/run.log" UTC UTC
if [ -n "$(find "$work/empty/root" -name 'ld-*' -o -name 'libc.*' -o -name '*.so*')" ]; then
  fail "the empty root holds a loader or a library"
fi

# The panel wrapper, started by busybox's sh as the root's only shell.
with_busybox() { with_bundle "$1"; mkdir -p "$1/bin"; cp /bin/busybox "$1/bin/sh"; cp packaging/linux/morvane.sh "$1/app/"; }
ROOT_SETUP=with_busybox ROOT_COMMAND="/bin/sh /app/morvane.sh" walk_in_root "the panel wrapper under busybox sh" "$work/wrapper" "$x86" \
  SSL_CERT_FILE=/ca.pem
check_walk "the panel wrapper under busybox sh" "$work/wrapper" "$WALK_CODE" "$work/wrapper/run.log" \
  "$work/wrapper/root/app"

# A configuration file saved as GBK (a Chinese comment), as a Chinese
# Windows editor saves it: read, and left byte for byte as it was.
with_gbk_config() {
  with_bundle "$1"
  { printf '# 京豆入会的设置\n'; cat "$1/app/MorvaneConfig.ini"; } | iconv -f UTF-8 -t GBK >"$1/app/gbk.ini"
  mv "$1/app/gbk.ini" "$1/app/MorvaneConfig.ini"
  cp "$1/app/MorvaneConfig.ini" "$1/../gbk-before.ini"
}
# (With a zone that has no file in the root: built in.)
ROOT_SETUP=with_gbk_config walk_in_root "a GBK configuration file" "$work/gbk" "$x86" SSL_CERT_FILE=/ca.pem \
  TZ=Asia/Shanghai
check_walk "a GBK configuration file in an empty root" "$work/gbk" "$WALK_CODE" "$work/gbk/run.log" "$work/gbk/root/app"
check_time "TZ=Asia/Shanghai without zone files" "$work/gbk/run.log" Asia/Shanghai
if cmp -s "$work/gbk/gbk-before.ini" "$work/gbk/root/app/MorvaneConfig.ini"; then
  pass "the GBK configuration file was left as it was"
else
  fail "the GBK configuration file was changed"
fi

# The bundle at each well-known place in turn, SSL_CERT_FILE unset; the
# folders hold it under its hashed name, as systems keep theirs.
termux=/data/data/com.termux/files/usr
for place in /etc/ssl/certs/ca-certificates.crt /etc/pki/tls/certs/ca-bundle.crt \
             /etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem /etc/ssl/ca-bundle.pem /etc/ssl/cert.pem \
             "$termux/etc/tls/cert.pem" /etc/ssl/certs/ /system/etc/security/cacerts/; do
  BUNDLE_PLACE="$place"
  at_place() {
    if [ "${BUNDLE_PLACE%/}" != "$BUNDLE_PLACE" ]; then
      mkdir -p "$1$BUNDLE_PLACE"
      cp "$ROOT_CA" "$1$BUNDLE_PLACE$(openssl x509 -noout -subject_hash -in "$ROOT_CA").0"
    else
      mkdir -p "$(dirname "$1$BUNDLE_PLACE")"
      cp "$ROOT_CA" "$1$BUNDLE_PLACE"
    fi
  }
  dir="$work/bundle-$(echo "$place" | tr -c 'a-z0-9\n' '-' | sed 's/^-*//; s/-*$//')"
  ROOT_SETUP=at_place walk_in_root "bundle at $place" "$dir" "$x86" PREFIX="$termux"
  check_walk "the bundle found at $place" "$dir" "$WALK_CODE" "$dir/run.log" "$dir/root/app"
done

# A zone with daylight saving and no file in the root: one line names it,
# and the times are UTC, marked.
ROOT_SETUP=with_bundle walk_in_root "an unknown zone" "$work/unknown-zone" "$x86" SSL_CERT_FILE=/ca.pem TZ=Europe/Paris
check_walk "an unknown zone" "$work/unknown-zone" "$WALK_CODE" "$work/unknown-zone/run.log" \
  "$work/unknown-zone/root/app"
check_time "TZ=Europe/Paris without zone files" "$work/unknown-zone/run.log" UTC UTC
if [ "$(grep -c "找不到时区 Europe/Paris 的时区文件" "$work/unknown-zone/run.log")" -eq 1 ]; then
  pass "the zone found nowhere is named in one line"
else
  fail "no single line names the zone found nowhere"
fi

# No bundle at all: one clear line, and the run ends at the notice, whose
# server heard no request (nothing reached it over an unverified connection).
ROOT_SETUP="" walk_in_root "no bundle" "$work/no-bundle" "$x86"
# (Linux keeps the low 8 bits of the exit code 666: 154.)
if [ "$WALK_CODE" -eq 154 ] && [ "$(grep -c "找不到受信任的根证书" "$work/no-bundle/run.log")" -eq 1 ] &&
   grep -q "SSL_CERT_FILE" "$work/no-bundle/run.log" && grep -q "SSL certificate problem" "$work/no-bundle/run.log" &&
   ! grep -q '^\[push\]' "$work/no-bundle/sandbox.log"; then
  pass "no bundle: one clear line, the connection refused unverified, code 666, nothing sent"
else
  fail "no bundle (code $WALK_CODE)"
  sed 's/^/    /' "$work/no-bundle/run.log" >&2
fi

# The Android terminal: no /etc/resolv.conf and no /etc/hosts; its own
# resolv.conf under $PREFIX names a name server on loopback, which alone
# knows "localhost".
python3 tests/static/name_server.py 127.0.0.1 53 localhost >"$work/name-server.log" 2>&1 &
name_server_pid=$!
trap 'sandbox_stop; kill "$name_server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q ready "$work/name-server.log" && break; sleep 0.1; done
# Its zone files, too, live under $PREFIX/share/zoneinfo.
android_root() {
  with_bundle "$1"
  rm -f "$1/etc/hosts"
  mkdir -p "$1$termux/etc" "$1$termux/share/zoneinfo/America"
  printf '# the terminal'"'"'s own\nnameserver 127.0.0.1\n' >"$1$termux/etc/resolv.conf"
  cp /usr/share/zoneinfo/America/New_York "$1$termux/share/zoneinfo/America/"
}
ROOT_SETUP=android_root ROOT_ADDRESSES='s/127\.0\.0\.1/localhost/' walk_in_root "names from \$PREFIX/etc/resolv.conf" \
  "$work/android" "$x86" SSL_CERT_FILE=/ca.pem PREFIX="$termux" TZ=America/New_York
kill "$name_server_pid" 2>/dev/null || true
check_walk "names from \$PREFIX/etc/resolv.conf (the Android terminal)" "$work/android" "$WALK_CODE" \
  "$work/android/run.log" "$work/android/root/app"
check_time "TZ=America/New_York from \$PREFIX/share/zoneinfo" "$work/android/run.log" America/New_York

# Android's app filter, as the Android terminal meets it: the launcher
# (static, inside the root) installs the filter of one version and starts
# the program, which finds the bundle and names as in the terminal ($PREFIX);
# strace, outside, names a call that the filter stopped.
lists=tests/static/android-app-syscalls
gcc -static -O2 -Wall -Wextra -o "$work/app_filter" tests/static/app_filter.c -lseccomp
under_filter() {
  mkdir -p "$1/bin" "$1$termux/etc/tls"
  cp "$ROOT_CA" "$1$termux/etc/tls/cert.pem"
  cp "$work/app_filter" "$1/bin/app_filter" && cp "$APP_LIST" "$1/app-syscalls.txt"
}
# strace, outside the filter, writes the call that it stopped into the file that follows.
trapped_into=(strace --seccomp-bpf -f -qq -e trace=none -e signal=SIGSYS -o)
# The Android version a list is of ("android-8.0.0_r1", "main").
version_of() { local name="${1##*/x86_64.}"; echo "${name%.txt}"; }
# (Oldest first; bionic's main branch is the newest.)
mapfile -t x86_lists < <(printf '%s\n' "$lists"/x86_64.android-*.txt | sort -V; echo "$lists/x86_64.main.txt")
for list in "${x86_lists[@]}"; do
  version="$(version_of "$list")"
  APP_LIST="$list"
  dir="$work/filter-$version"
  # (strace before chroot, through env: the walk's command is env's.)
  ROOT_SETUP=under_filter ROOT_COMMAND="/bin/app_filter /app-syscalls.txt /app/morvane" \
    walk_in_root "x86-64 under $version's filter" "$dir" "$x86" PREFIX="$termux" "${trapped_into[@]}" "$dir/trapped.txt"
  if ! python3 tests/static/app_calls.py trapped x86_64 "$dir/trapped.txt" >"$dir/verdict.txt"; then
    fail "x86-64 under Android's app filter of $version: $(cat "$dir/verdict.txt")"
  fi
  check_walk "x86-64 under Android's app filter of $version" "$dir" "$WALK_CODE" "$dir/run.log" "$dir/root/app"
done

# --version, and an empty folder (no settings: the run names them and waits
# a minute before it ends; Ctrl+C ends the wait, code 130), under the oldest
# and the newest list.
# under_app_filter ARGUMENT...: the program in $dir/app under $list's filter.
under_app_filter() {
  (cd "$dir/app" && exec env -i "${trapped_into[@]}" "$dir/trapped.txt" "$work/app_filter" "$root/$list" ./morvane "$@")
}
for list in "${x86_lists[0]}" "${x86_lists[-1]}"; do
  version="$(version_of "$list")"
  dir="$work/filter-$version-empty" && rm -rf "$dir" && mkdir -p "$dir/app"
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

# arm64 and armv7 under emulation, against the sandbox served natively;
# qemu applies no filter, so its trace of every call is the proof.
for arch in aarch64 armv7; do
  program=${program_of[$arch]} qemu=${ARCH_QEMU[$arch]} list_arch=${ARCH_SYSCALLS[$arch]}
  name="$arch under qemu"
  dir="$work/$(basename "$program")"
  start_sandbox "$dir"
  config "$dir"
  mkdir -p "$dir/app"
  cp "$program" "$dir/app/morvane"
  cp "$dir/MorvaneConfig.ini" "$dir/shopid.txt" "$dir/app/"
  mapfile -t vars < <(run_environment "$dir")
  code=0
  run_until_done "$dir/run.log" env -i "${vars[@]}" SSL_CERT_FILE="$(sandbox_value "$dir" SSL_CERT_FILE)" \
    "$qemu" -D "$dir/trace.log" -strace "$dir/app/morvane" || code=$?
  sandbox_stop
  check_walk "$name" "$dir" "$code" "$dir/run.log" "$dir/app"
  if python3 tests/static/app_calls.py trace "$list_arch" "$dir/trace.log" >"$dir/calls.txt"; then
    pass "$name: every call is allowed by Android's app filter of every version ($(head -n1 "$dir/calls.txt"))"
  else
    fail "$name: calls that Android's app filter stops:"
    grep STOPPED "$dir/calls.txt" >&2 || cat "$dir/calls.txt" >&2
  fi
done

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
  local name="$1" program="$2" qemu="${3:-}" dir="$work/panel-$(basename "$2")" holder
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
panel_runs "the panel's runner, x86-64" "$x86"
panel_runs "the panel's runner, aarch64 under qemu" "${program_of[aarch64]}" "${ARCH_QEMU[aarch64]}"

# As cron or a terminal starts it: `sh /path/morvane.sh` from another
# folder, under busybox's sh and dash, by its path and through a symbolic
# link; the settings from the folder's MorvaneConfig.ini, the arguments
# passed on.
cron_dir="$work/cron"
for way in "busybox sh:morvane.sh" "dash:morvane.sh" "dash:link" "busybox sh:link"; do
  shell="${way%%:*}"
  dir="$cron_dir/$(echo "$way" | tr -c 'a-z\n' '-')"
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

# A program that may not be run (no x bit, or on Android's shared storage,
# where no file may be run): the wrapper says what to do, code 127.
dir="$work/not-executable" && rm -rf "$dir" && mkdir -p "$dir"
cp packaging/linux/morvane.sh "$dir/" && cp "$x86" "$dir/morvane" && chmod 644 "$dir/morvane"
code=0
said="$(cd / && dash "$dir/morvane.sh" 2>&1)" || code=$?
if [ "$code" -eq 127 ] && [[ "$said" == *"morvane 不能执行：请运行 chmod +x morvane"*"/sdcard"* ]]; then
  pass "a program that may not be run: code 127 and what to do"
else
  fail "a program that may not be run: code $code, \"$said\""
fi

if [ "$failures" -ne 0 ]; then
  echo "test-static: $failures check(s) failed" >&2
  exit 1
fi
echo "test-static: every check passed"
