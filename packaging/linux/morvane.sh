#!/bin/sh
# Starts Morvane with the variables the scheduler panel hands to this script
# (JD_COOKIE, the push settings and the rest): some panels give their saved
# variables only to shell scripts. The program keeps its settings, shop list
# and records in its own folder, where this script lies beside it.
case "$0" in
  */*) cd "${0%/*}" || exit 1 ;;
esac
exec ./morvane "$@"
