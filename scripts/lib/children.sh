# shellcheck shell=bash
# Sourced by the check scripts. stop_child PID [SIGNAL]: ends a process this
# shell started (TERM unless named). A number whose process has ended and been
# reaped may already name another process on the machine (numbers come round
# fast under a test suite), so only a child of this very shell is signalled:
# its parent, read from /proc (after the command name, which may hold
# anything), must be this shell.
stop_child() {
  local stat fields
  stat="$(cat "/proc/$1/stat" 2>/dev/null)" || return 0
  read -r -a fields <<<"${stat##*) }"
  [ "${fields[1]:-}" = "$BASHPID" ] && kill "-${2:-TERM}" "$1" 2>/dev/null
  return 0
}
