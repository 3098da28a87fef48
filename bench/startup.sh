#!/usr/bin/env bash
# Start-up time of Vantrel.exe under Wine: from CreateProcess to its main
# window being shown, next to two yardsticks measured in the same run:
#   A  a program that only opens a window (the floor);
#   B  the designed floor: Vantrel's imports and manifest, the start steps the
#      program must take before its main window (common controls and OLE, the
#      documents folder, the mutex, the hidden check window with its 10 ms
#      timer and one GET of the version file through WinINet), then a bare
#      window - what any program built to this design pays;
#   C  Vantrel.exe.
# Waits for windows and process ends, never for a fixed time; prints each run,
# the medians, their spread and the ratios to A.
#   bench/startup.sh [BUILD_DIR] [RUNS] [MEMORY_MS]   (default: build/win64, 7 runs)
# With MEMORY_MS (e.g. 2000) each run also reads the programs' working set
# that long after their window shows; a second pass then measures the memory
# once more with the web panel's browser unavailable (ieframe.dll disabled for
# the run), since the browser's share is not Vantrel's own.
# Needs a built Vantrel.exe in BUILD_DIR/bin (the 64-bit build runs here).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(readlink -f "${1:-$root/build/win64}")
runs=${2:-7}
memory_ms=${3:-}
[ -f "$build/bin/Vantrel.exe" ] || { echo "no $build/bin/Vantrel.exe; build first" >&2; exit 2; }
case "$(head -c 4096 "$build/bin/Vantrel.exe" | od -An -tx1 | tr -d ' \n')" in *50450000648*) triple=x86_64-w64-mingw32 ;; *) triple=i686-w64-mingw32 ;; esac

work=$build/bench
mkdir -p "$work/program"
flags="-O2 -static -municode"
$triple-g++-posix $flags -mwindows -o "$work/minimal_window.exe" "$root/bench/minimal_window.cpp"
# The designed floor asks the same server as the build's Vantrel.exe.
host=$(sed -n 's/^VANTREL_WEB_INTL:STRING=//p' "$build/CMakeCache.txt")
printf '1 24 "%s"\n' "$root/resources/Vantrel.manifest" >"$work/designed_floor.rc"
$triple-windres "$work/designed_floor.rc" -O coff -o "$work/designed_floor_manifest.o"
$triple-g++-posix $flags -mwindows -DVERSION_HOST="L\"${host:-www.vantrel.example}\"" -o "$work/designed_floor.exe" \
  "$root/bench/designed_floor.cpp" "$work/designed_floor_manifest.o" -lcomctl32 -lole32 -loleaut32 -lshell32 -luuid
$triple-g++-posix $flags -o "$work/startup_probe.exe" "$root/bench/startup_probe.cpp" -lpsapi
# A program folder of its own, so nothing next to the build's Vantrel.exe changes.
cp "$build/bin/Vantrel.exe" "$work/program/Vantrel.exe"

. "$root/tests/wine/env.sh"
vantrel_wine_env "$build"
own=0
if ! vantrel_wine_session_active; then vantrel_wine_up; own=1; fi
trap '[ $own = 1 ] && vantrel_wine_down' EXIT

winpath() { echo "Z:$(echo "$1" | tr / '\\')"; }
close_command=$(sed -n 's/.*kTrayPopupCloseCommand = \([0-9]*\).*/\1/p' "$root/src/mainwindow/main_form.h")
probe() { "$VANTREL_WINE" "$work/startup_probe.exe" "$@" | tr -d '\r'; }

# All runs in one probe process (Wine's desktop stays up between them),
# rotating the three programs; the probe prints the runs, medians, spread
# and ratios. A and B are the yardsticks, from the same run.
echo "A: minimal window (the floor), B: the designed floor, C: Vantrel.exe"
programs=("$(winpath "$work/minimal_window.exe")" VantrelBenchMinimal 0
          "$(winpath "$work/designed_floor.exe")" VantrelBenchDesigned 0
          "$(winpath "$work/program/Vantrel.exe")" TVantrelMainForm "$close_command")
probe "$runs" "${programs[@]}" $memory_ms
if [ -n "$memory_ms" ]; then
  echo
  echo "Memory without the web panel's browser (ieframe.dll disabled for these runs):"
  WINEDLLOVERRIDES="$WINEDLLOVERRIDES;ieframe=d" probe "$runs" "${programs[@]}" "$memory_ms" | sed -n '/after the window shows/,$p'
fi
