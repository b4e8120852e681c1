#!/usr/bin/env bash
# Builds the Windows add-in for 32 and 64 bits and runs its suite under Wine, headless: a private
# Wine prefix in build-wine/, Xvfb on a free display, no window manager (Managed=N), every Wine call
# under a timeout. Installs what it needs (apt-get, only when missing). Prints "N passed, N failed"
# and exits non-zero when a test failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

source scripts/lib/packages.sh

install_missing windows_test --no-install-recommends wine wine64 wine32:i386 fonts-wine xvfb imagemagick

bash scripts/windows_build.sh win32 win64

export WINEDEBUG=-all
export WINEARCH=win64
export WINEPREFIX="$root/build-wine/prefix"
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
mkdir -p "$root/build-wine"
log="$root/build-wine/wine.log"
: >"$log"

# A display of our own: Xvfb picks a free one and tells its number.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >>"$log" 2>&1 &
xvfb_pid=$!
cleanup() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 100); do [[ -s $display_file ]] && break; sleep 0.1; done
[[ -s $display_file ]] || { echo "windows_test: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"

if [[ ! -d $WINEPREFIX/drive_c ]]; then
  timeout 180 wineboot -i >>"$log" 2>&1
fi
# Wine's own fonts (Tahoma for the dialog font, Marlett for the title bar's buttons), which this
# Wine build does not find by itself.
cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
# Windows placed by Wine itself: no window manager to wait for.
timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$log" 2>&1

passed=0
failed=0
for arch in win32 win64; do
  dir="$root/build-$arch/windows"
  if [[ $arch == win32 ]]; then regsvr32='C:\windows\syswow64\regsvr32.exe'; else regsvr32='C:\windows\system32\regsvr32.exe'; fi
  dll=$(timeout 30 winepath -w "$dir/ZAV_Parzello_17_00.dll" 2>>"$log")
  echo "windows_test: $arch: regsvr32 $dll"
  if ! timeout 60 wine "$regsvr32" /s "$dll" >>"$log" 2>&1; then
    echo "windows_test: $arch: regsvr32 failed"
    failed=$((failed + 1))
    continue
  fi
  screenshot="$root/build-$arch/dialog.bmp"
  output="$root/build-$arch/windows_tests.log"
  set +e
  ZAV_DLL="$dll" ZAV_SCREENSHOT="$(timeout 30 winepath -w "$screenshot")" \
    timeout 300 wine "$dir/zav_windows_tests.exe" >"$output" 2>>"$log"
  status=$?
  set -e
  # The failures with their places and values.
  grep -E '^\[  FAILED  \] [^ ]+ \(|: Failure$|^Expected|^  |Which is' "$output" || true
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$output" | tail -n1 || true)
  echo "windows_test: $arch: ${summary:-no summary (exit $status)}"
  suite_failed=$(awk '{print $3}' <<<"${summary:-0 passed, 0 failed}")
  passed=$((passed + $(awk '{print $1}' <<<"${summary:-0 passed}")))
  failed=$((failed + suite_failed))
  # A suite that crashed or hung counts as one failure of its own.
  if [[ $status -ne 0 && $suite_failed -eq 0 ]]; then failed=$((failed + 1)); fi
  if [[ -s $screenshot ]]; then
    /usr/bin/convert "$screenshot" "$root/build-$arch/dialog.png" && echo "windows_test: $arch: screenshot build-$arch/dialog.png"
  fi
  timeout 60 wine "$regsvr32" /u /s "$dll" >>"$log" 2>&1 || true
done

echo "$passed passed, $failed failed"
((failed == 0))
