#!/usr/bin/env bash
# Checks that the i686 programs start whether or not the kernel runs 32-bit Linux programs itself.
# For each kind of kernel a scratch prefix is booted as the 32-bit set's is (its desktop held by the
# 32-bit desktop holder) and a small 32-bit test program runs in it. On this machine's own kind the
# prefix is then left as a boot that started no 32-bit process leaves it (its syswow64 empty), and
# its next start must repair it and say so before the program runs again.
#
# The kind this machine's kernel is not is emulated in a user namespace with a binfmt_misc instance of
# its own (Linux 6.7 and later), and nothing of the machine changes: there a handler for i386
# programs that runs them under qemu-i386 stands in for a kernel that runs them, and one whose
# interpreter does not exist for a kernel that does not (an i386 program started natively then fails
# to start, as on such a kernel). Where no such namespace can be made, that kind is skipped and the
# reason printed. The two kinds run side by side; each one's output is in
# build/wine32-check/<kind>.log.
#
#   scripts/wine-i386-check.sh     (after make build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
scripts=$root/scripts
scratch=$root/build/wine32-check
holder=$root/build/i686/bin/ov_desktop_holder.exe
program=$root/build/i686/bin/testing_test_prefix_test.exe

preloader=$("$scripts/wine-i386.sh")/preloader.i386

# Whether an i386 program started natively runs (the static preloader says how it is used).
runs_i386() {
  local said
  said=$("$preloader" 2>&1) || true
  [[ $said == Usage:* ]]
}

# The prefix started with its desktop held, and the program run in it.
start_and_run() {
  "$scripts/wine-prefix.sh" start "$holder" && "$scripts/wine-run.sh" "$program"
}

# Leaves the prefix as a boot whose 32-bit processes did not start leaves it, then starts it again.
empty_wow64_and_restart() {
  "$scripts/wine-prefix.sh" stop
  find "$WINEPREFIX/drive_c/windows/syswow64" -mindepth 1 -delete
  local status=0
  start_and_run >"$WINEPREFIX.restart" 2>&1 || status=$?
  cat "$WINEPREFIX.restart"
  [ "$status" -eq 0 ] || return "$status"
  grep -q 'repaired' "$WINEPREFIX.restart" || { echo "the start did not say it repaired the prefix"; return 1; }
}

# Boots the kind's scratch prefix and runs the program in it (then the repair, when asked); the
# output goes to the kind's log.
boot_and_run() {
  local kind=$1 repair=$2 status=0
  export WINEPREFIX=$scratch/$kind OV_WINE_ARCH=i686
  rm -rf "$WINEPREFIX"
  {
    start_and_run && { [ "$repair" = no ] || empty_wow64_and_restart; } || status=$?
    "$scripts/wine-prefix.sh" stop
  } >"$scratch/$kind.log" 2>&1
  return "$status"
}

# In a user namespace of its own: an i386 handler with the interpreter given, then the kind's run.
# Exits 3 when the namespace can have no binfmt_misc of its own.
emulated_kind() {
  local kind=$1 interpreter=$2 want_runs=$3 mount=$scratch/$1.binfmt said
  mkdir -p "$mount"
  if ! said=$(mount -t binfmt_misc binfmt_misc "$mount" 2>&1); then
    echo "a user namespace gets no binfmt_misc of its own here (that takes Linux 6.7 or later): $said"
    return 3
  fi
  local magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  local mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  printf '%s' ":ov-i386:M::$magic:$mask:$interpreter:" >"$mount/register"
  if [ "$(runs_i386 && echo yes || echo no)" != "$want_runs" ]; then
    echo "the i386 handler of the namespace did not change whether i386 programs start"
    return 1
  fi
  boot_and_run "$kind" no
}

# Runs one kind, natively when this kernel is of that kind, and says how it went.
check_kind() {
  local kind=$1 title=$2 want_runs=$3 interpreter=$4 status=0 said=
  rm -f "$scratch/$kind.log"
  if [ "$native_runs" = "$want_runs" ]; then
    title="$title (this machine's kernel; then repaired)"
    boot_and_run "$kind" yes || status=$?
  else
    title="$title (emulated in a user namespace)"
    if ! said=$(unshare --user --map-root-user --mount true 2>&1); then
      echo "  $title: skipped: no user namespace can be made here ($said)"
      return 0
    fi
    said=$(unshare --user --map-root-user --mount "$0" --kind "$kind" "$interpreter" "$want_runs" 2>&1) ||
      status=$?
    if [ "$status" -eq 3 ]; then
      echo "  $title: skipped: $said"
      return 0
    fi
  fi
  if [ "$status" -eq 0 ]; then
    echo "  $title: the prefix booted and the 32-bit program ran"
    return 0
  fi
  echo "  $title: FAILED${said:+: $said}"
  if [ -f "$scratch/$kind.log" ]; then
    echo "  the end of $scratch/$kind.log:"
    tail -n 30 "$scratch/$kind.log" | sed 's/^/    /'
  fi
  return 1
}

if [ "${1:-}" = --kind ]; then
  emulated_kind "$2" "$3" "$4"
  exit
fi

mkdir -p "$scratch"
for file in "$holder" "$program"; do
  [ -f "$file" ] || { echo "wine-i386-check.sh: $file is not built (make build)" >&2; exit 1; }
done
native_runs=$(runs_i386 && echo yes || echo no)
check_kind runs-i386 "a kernel that runs 32-bit programs" yes /usr/bin/qemu-i386 >"$scratch/runs-i386.said" &
with=$!
check_kind runs-no-i386 "a kernel that runs no 32-bit program" no "$scratch/no-interpreter" \
  >"$scratch/runs-no-i386.said" &
without=$!
failed=0
wait "$with" || failed=1
wait "$without" || failed=1
echo "32-bit programs of the i686 tree on both kinds of kernel:"
cat "$scratch/runs-i386.said" "$scratch/runs-no-i386.said"
exit "$failed"
