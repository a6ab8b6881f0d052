#!/usr/bin/env bash
# The meeting-client link end to end under Wine: builds both trees, boots the project's Wine prefix
# and runs the demo program, which installs the stand-in meeting client, starts it, drives it through
# the access functions and prints what went over the link; then the scheduling component's own road:
# Ostrel.dll loaded as the add-in loads it, a meeting committed, read back, updated and deleted through
# its objects (each wait dialog closes by itself on the client's reply). The prefix is stopped at the
# end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/build.sh
scripts/wine-prefix.sh start
trap 'scripts/wine-prefix.sh stop' EXIT
scripts/wine-run.sh build/x86_64/bin/meeting_demo.exe
scripts/wine-run.sh build/x86_64/bin/ostrel_demo.exe
