#!/bin/sh
# Starts Morvane in its own folder, where it keeps its settings, shop list
# and records, with the variables of whoever starts this file. Two ways:
#   started  - `sh /path/morvane.sh [OPTION]` (cron, a terminal): $0 names
#              this file, and the arguments go on to the program;
#   sourced  - `. morvane.sh` by a scheduler panel's task runner, from
#              inside a function of its bash: $0 and the arguments are the
#              runner's own, so bash's BASH_SOURCE names this file and the
#              arguments go to nobody.
# Sourced, the runner's shell must stay as it was and go on after this file
# to record the task's end: so everything happens in a subshell (no cd, no
# variable left behind), nothing at the top level exits or execs, and the
# subshell's status, the program's exit code, is the status of this file.
# Works under bash, busybox ash and dash.
(
  self=$0
  if [ -n "${BASH_SOURCE:-}" ]; then
    self=$BASH_SOURCE
    # Sourced: the arguments are the runner's (the file's path, "now", ...).
    [ "$self" = "$0" ] || set --
  fi
  # Through symbolic links to the file itself, relative ones too.
  while [ -L "$self" ]; do
    target=$(readlink "$self") || break
    case "$target" in
      /*) self=$target ;;
      *) case "$self" in */*) self=${self%/*}/$target ;; *) self=$target ;; esac ;;
    esac
  done
  case "$self" in
    */*) folder=${self%/*} ;;
    *) folder=. ;;
  esac
  cd "$folder" || { echo "morvane.sh: 无法进入程序所在的文件夹 $folder" >&2; exit 127; }
  if [ ! -x ./morvane ]; then
    # On Android the shared storage (/sdcard) never lets a program run.
    if [ -f ./morvane ]; then
      echo "morvane.sh: $(pwd)/morvane 不能执行：请运行 chmod +x morvane；在安卓终端里请把文件夹放在主目录 \$HOME 下，共享存储（/sdcard）中的程序不能执行" >&2
    else
      echo "morvane.sh: $(pwd) 中没有可执行的 morvane 程序" >&2
    fi
    exit 127
  fi
  # The Android terminal has neither TZ nor /etc/localtime: the system's
  # own zone setting gives local time.
  # (No /dev/null here: a bare root may have none.)
  if [ -z "${TZ:-}" ] && getprop=$(command -v getprop); then
    zone=$("$getprop" persist.sys.timezone)
    [ -z "$zone" ] || { TZ=$zone && export TZ; }
  fi
  exec ./morvane "$@"
)
