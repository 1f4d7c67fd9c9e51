#!/usr/bin/env bash
# A scheduler panel's task runner, as far as a shell-script task meets it:
#   task FOLDER/FILE.sh [WORD...]      (FOLDER under $SCRIPTS_FOLDER)
# It enters the file's folder and sources the file by its bare name, in
# bash, from inside a function of its own whose arguments are the file's path
# and the runner's words; $0 stays the runner's own path (the test installs
# this file as .../usr/local/bin/task). The status of the file's last command
# is the task's code, which the runner's end steps then record: here, the end
# line. It also says where its own shell stands afterwards and which
# variables or functions the file left behind in it.
set -u
scripts_folder=${SCRIPTS_FOLDER:?SCRIPTS_FOLDER names the scripts folder}

# The names a sourced file must leave as they were ($_, BASH_* and the like
# change by themselves).
names_in_shell() {
  compgen -v | grep -vxE '_|BASH_.*|FUNCNAME|PIPESTATUS|LINENO|RANDOM|SRANDOM|SECONDS|EPOCH.*|COLUMNS|LINES|OPTIND|before|after|code|file'
  compgen -A function | sed 's/^/function /'
}

run_task() {
  local file=${1##*/}
  cd "$scripts_folder/$(dirname "$1")" || return 127
  echo "task: started $1 in $PWD with \$0 $0 and the words:$(printf ' [%s]' "$@")"
  before=$(names_in_shell)
  . "$file"
  code=$?
  after=$(names_in_shell)
  if [ "$before" != "$after" ]; then
    echo "task: the file left its mark on the runner's shell:"
    diff <(echo "$before") <(echo "$after") | sed 's/^/task:   /'
  fi
  return "$code"
}

run_task "$@"
echo "task: ended with code $? in $PWD"
