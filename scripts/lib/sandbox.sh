# The sandbox world for the scripts that run the real program against it
# (scripts/demo, scripts/test-static): starting and stopping it, and the
# settings of a run pointed at it. Sourced; the caller sets `sandbox` (the
# morvane-sandbox program) and `sandbox_script` (its own name, for
# messages), and stops the sandbox on its way out (sandbox_stop).
# shellcheck shell=bash

sandbox_pid=""

# sandbox_start DIR [ARGUMENT...]: the sandbox, one at a time; its
# environment in DIR/env, its channels' sections in DIR/channels.ini, its
# output in DIR/sandbox.log, its process id in $sandbox_pid_file (DIR/pid
# unless set).
sandbox_start() {
  local dir="$1"
  shift
  sandbox_stop
  mkdir -p "$dir"
  rm -f "$dir/env"
  "$sandbox" --env-file "$dir/env" --channels "$dir/channels.ini" "$@" >"$dir/sandbox.log" 2>&1 9>&- &
  sandbox_pid=$!
  echo "$sandbox_pid" >"${sandbox_pid_file:-$dir/pid}"
  for _ in $(seq 100); do
    if [ -f "$dir/env" ] || ! kill -0 "$sandbox_pid" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if [ ! -f "$dir/env" ]; then
    echo "$sandbox_script: the sandbox did not start; its output:" >&2
    sed 's/^/  /' "$dir/sandbox.log" >&2
    exit 1
  fi
}

sandbox_stop() {
  if [ -n "$sandbox_pid" ]; then
    kill -TERM "$sandbox_pid" 2>/dev/null || true
    wait "$sandbox_pid" 2>/dev/null || true
    sandbox_pid=""
  fi
}

# sandbox_value DIR NAME: a variable of the sandbox's environment file.
sandbox_value() { (. "$1/env" && printenv "$2"); }

# sandbox_config FILE DIR [KEY=VALUE...] [+SECTION|+channels]: the settings
# of a run against the sandbox of DIR, mode 600 (they hold its accounts'
# cookies): the seventeen keys of [main], with made-up tokens that the
# sandbox accepts, each KEY=VALUE replacing one; then the later channel of
# that section (+smtp: the sandbox's mail server), or every later channel,
# as the sandbox wrote them.
sandbox_config() {
  local file="$1" dir="$2" argument sections=""
  shift 2
  local -a keys=()
  local -A main=()
  # The keys in the order of the sample configuration, with their values.
  for argument in "JD_COOKIE=$(sandbox_value "$dir" MORVANE_SANDBOX_COOKIES)" openCardBean=10 sleepNum=0 record=true \
    onlyRecord=false memory=true printlog=false isRemoteSid=false TG_BOT_TOKEN=123456:demo-bot-token \
    TG_USER_ID=10001 PUSH_PLUS_TOKEN=demo-pushplus-token TG_PROXY_IP= TG_PROXY_PORT= TG_API_HOST= \
    QYWX_AM=demo-corp,demo-secret,@all,1000002 Concurrent=false BARK=demo-bark-key; do
    keys+=("${argument%%=*}")
    main[${argument%%=*}]="${argument#*=}"
  done
  for argument in "$@"; do
    case "$argument" in
      +*) sections="${argument#+}" ;;
      *=*) main[${argument%%=*}]="${argument#*=}" ;;
    esac
  done
  local later=""
  if [ -n "$sections" ]; then
    later=$(awk -v want="$sections" '/^\[/ { keep = want == "channels" || $0 == "[" want "]" } keep' "$dir/channels.ini")
    if [ -z "$later" ]; then
      echo "$sandbox_script: the sandbox wrote no section [$sections]" >&2
      exit 1
    fi
  fi
  (
    umask 077
    echo "[main]"
    for key in "${keys[@]}"; do printf "%s =%s\n" "$key" "${main[$key]:+ ${main[$key]}}"; done
    [ -z "$later" ] || printf '\n%s\n' "$later"
  ) >"$file"
  chmod 600 "$file"
}
