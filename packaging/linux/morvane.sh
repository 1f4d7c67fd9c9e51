#!/bin/sh
# morvane.sh: starts Morvane in its own folder
# Morvane keeps its settings, shop list and records in the folder that holds
# it; this file starts it there, with the variables of whoever starts this
# file. Two ways:
#   started  - `sh /path/morvane.sh [OPTION]` (cron, a terminal), maybe
#              through a link: $0 names this file (its second line says
#              so). The shell becomes the program (exec), so that its
#              caller sees the program's code and its signals reach it, and
#              the arguments go on to the program;
#   sourced  - `. morvane.sh` by a scheduler panel's task runner: $0 and the
#              arguments are the runner's own, so the arguments go to
#              nobody. Bash's BASH_SOURCE names this file; other shells
#              (dash, busybox ash) name nothing, and a runner sources a file
#              from the file's own folder, so the current folder's
#              morvane.sh is taken.
# Sourced, the runner's shell must stay as it was and go on after this file
# to record the task's end: so a subshell starts this file as a program (no
# cd, no variable left behind, nothing at the top level exits or execs), and
# its status, the program's exit code, is the status of this file.
# Works under bash, busybox ash and dash, started and sourced.
# (No /dev/null anywhere: a bare root may have none.)
if { [ -z "${BASH_SOURCE:-}" ] || [ "$BASH_SOURCE" = "$0" ]; } &&
  [ -f "$0" ] && [ -r "$0" ] &&
  (IFS= read -r _ && IFS= read -r line && [ "$line" = "# morvane.sh: starts Morvane in its own folder" ]) <"$0"; then
  self=$0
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
  if [ -z "${TZ:-}" ] && getprop=$(command -v getprop); then
    zone=$("$getprop" persist.sys.timezone)
    [ -z "$zone" ] || { TZ=$zone && export TZ; }
  fi
  exec ./morvane "$@"
else
  (
    self=${BASH_SOURCE:-./morvane.sh}
    if [ ! -f "$self" ]; then
      echo "morvane.sh: 被 source 时找不到本文件：当前文件夹 $(pwd) 中没有 morvane.sh（请在它所在的文件夹中 source 它，或用 sh 运行它）" >&2
      exit 127
    fi
    exec "${BASH:-sh}" "$self"
  )
fi
