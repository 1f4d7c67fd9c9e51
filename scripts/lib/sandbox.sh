# The sandbox world for the scripts that run the real program against it
# (scripts/demo, tests/static/proofs.sh): starting and stopping it, and the
# settings of a run pointed at it. Sourced; the caller sets `sandbox` (the
# morvane-sandbox program) and `sandbox_script` (its own name, for
# messages), and stops the sandbox on its way out (sandbox_stop).
# shellcheck shell=bash

sandbox_pid=""

# sandbox_start DIR [ARGUMENT...]: the sandbox, one at a time; its
# environment in DIR/env, a whole run's settings in DIR/config.ini, its
# output in DIR/sandbox.log, its process id in $sandbox_pid_file (DIR/pid
# unless set).
sandbox_start() {
  local dir="$1"
  shift
  sandbox_stop
  mkdir -p "$dir"
  rm -f "$dir/env"
  "$sandbox" --env-file "$dir/env" --config "$dir/config.ini" "$@" >"$dir/sandbox.log" 2>&1 9>&- &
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
# cookies), as the sandbox wrote them: [main], each KEY=VALUE replacing the
# value of a key there; then the later channel of that section (+smtp: the
# sandbox's mail server), or every later channel.
sandbox_config() {
  local file="$1" dir="$2" argument sections="" overrides=""
  shift 2
  for argument in "$@"; do
    case "$argument" in
      +*) sections="${argument#+}" ;;
      *=*) overrides+="${argument}"$'\n' ;;
    esac
  done
  if [ -n "$sections" ] && [ "$sections" != channels ] && ! grep -qxF "[$sections]" "$dir/config.ini"; then
    echo "$sandbox_script: the sandbox wrote no section [$sections]" >&2
    exit 1
  fi
  (
    umask 077
    # The overrides come in as KEY=VALUE lines before the file's own.
    printf '%s' "$overrides" | awk -v want="$sections" '
      FILENAME == "-" { at = index($0, "="); value[substr($0, 1, at - 1)] = substr($0, at + 1); next }
      /^\[/ { section = $0; keep = section == "[main]" || want == "channels" || section == "[" want "]"; if (keep && section != "[main]") print "" }
      !keep || /^$/ { next }
      section == "[main]" && ($1 in value) { print $1 " =" (value[$1] == "" ? "" : " " value[$1]); next }
      { print }
    ' - "$dir/config.ini"
  ) >"$file"
  chmod 600 "$file"
}
