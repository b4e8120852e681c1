#!/usr/bin/env bash
# Builds the Windows add-in and its installer packages for 32 and 64 bits and tests them under
# Wine, headless: each package installed silently (msiexec /i /qn) into a fresh Wine prefix of its
# own in build-wine/, the add-in created by its ProgID from a script host (cscript) and from the
# test client, whose suite works the dialog; then the package uninstalled (msiexec /x /qn) and
# checked to leave nothing behind. Xvfb on a free display, no window manager (Managed=N), every
# Wine call under a timeout. Installs what it needs (apt-get, only when missing). Prints
# "N passed, N failed" and exits non-zero when a test failed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

source scripts/lib/packages.sh

install_missing windows_test --no-install-recommends wine wine64 wine32:i386 fonts-wine xvfb imagemagick

bash scripts/windows_build.sh win32 win64

export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts
mkdir -p "$root/build-wine"
log="$root/build-wine/wine.log"
: >"$log"

# A display of our own: Xvfb picks a free one and tells its number.
display_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" >>"$log" 2>&1 &
xvfb_pid=$!
cleanup() {
  [[ -n ${WINEPREFIX:-} ]] && { timeout 30 wineserver -k >/dev/null 2>&1 || true; }
  kill "$xvfb_pid" 2>/dev/null || true
  rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 100); do [[ -s $display_file ]] && break; sleep 0.1; done
[[ -s $display_file ]] || { echo "windows_test: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$display_file")"

# A new prefix, as on a computer where the add-in was never installed.
fresh_prefix() {
  export WINEPREFIX="$root/build-wine/prefix-$1"
  rm -rf "$WINEPREFIX"
  timeout 300 wineboot -i >>"$log" 2>&1
  # Wine's own fonts (Tahoma for the dialog font, Marlett for the title bar's buttons), which
  # this Wine build does not find by itself.
  cp -n /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
  # Windows placed by Wine itself: no window manager to wait for.
  timeout 60 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >>"$log" 2>&1
}

passed=0
failed=0
check() {  # check NAME CONDITION-RESULT: one scripted check, counted like a test
  if [[ $2 == ok ]]; then passed=$((passed + 1)); else echo "windows_test: $arch: FAILED $1: $2"; failed=$((failed + 1)); fi
}

# The test client's suite (or the tests a filter picks); its summary line is added to the counts.
run_suite() {
  local output=$1 filter=$2 status summary suite_failed
  set +e
  ZAV_DLL="$install_dir\\ZAV_Parzello_17_00.dll" ZAV_COMMAND_FILE="$install_dir\\ZAV_Parzello.lsp" \
    ZAV_PACKAGE="$msi_path" ZAV_INSTALL_DIR="$install_dir" ZAV_SCREENSHOT="$screenshot_path" \
    timeout 300 wine "$root/build-$arch/windows/zav_windows_tests.exe" --gtest_filter="$filter" >"$output" 2>>"$log"
  status=$?
  set -e
  # The failures with their places and values.
  grep -E '^\[  FAILED  \] [^ ]+ \(|: Failure$|^Expected|^  |Which is' "$output" || true
  summary=$(grep -E '^[0-9]+ passed, [0-9]+ failed' "$output" | tail -n1 || true)
  echo "windows_test: $arch: ${summary:-no summary (exit $status)} ($filter)"
  suite_failed=$(awk '{print $3}' <<<"${summary:-0 passed, 0 failed}")
  passed=$((passed + $(awk '{print $1}' <<<"${summary:-0 passed}")))
  failed=$((failed + suite_failed))
  # A suite that crashed or hung counts as one failure of its own.
  if [[ $status -ne 0 && $suite_failed -eq 0 ]]; then failed=$((failed + 1)); fi
}

# What the script host of the package's architecture gets when it creates the add-in by its ProgID.
script_host() {
  timeout 60 "$loader" "$system_dir\\cscript.exe" //nologo "$(winepath -w "$root/windows/tests/create_addin.vbs")" \
    2>>"$log" | tr -d '\r' || true
}

for arch in win32 win64; do
  if [[ $arch == win32 ]]; then
    msi_arch=x86 system_dir='C:\windows\syswow64' install_dir='C:\Program Files (x86)\ZAV_Parzello_17_00'
    loader=wine
  else
    msi_arch=x64 system_dir='C:\windows\system32' install_dir='C:\Program Files\ZAV_Parzello_17_00'
    # Debian's wine starts a program named by its Windows path with the 32-bit loader, for which
    # system32 is syswow64: the 64-bit script host needs the 64-bit loader.
    loader=/usr/lib/wine/wine64
  fi
  msi=$(echo "$root/build-$arch/windows/"ZAV_Parzello_17_00-*-$msi_arch.msi)
  [[ -f $msi ]] || { check "package built" "no $msi"; continue; }
  echo "windows_test: $arch: fresh prefix, msiexec /i ${msi#"$root/"} /qn"
  fresh_prefix "$arch"
  msi_path=$(timeout 30 winepath -w "$msi" 2>>"$log")
  screenshot="$root/build-$arch/dialog.bmp"
  screenshot_path=$(timeout 30 winepath -w "$screenshot" 2>>"$log")
  rm -f "$screenshot"

  if ! timeout 300 wine msiexec /i "$msi_path" /qn /l*v "$(winepath -w "$root/build-wine/install-$arch.log")" >>"$log" 2>&1; then
    check "msiexec /i" "failed, see build-wine/install-$arch.log"
    timeout 30 wineserver -k >/dev/null 2>&1 || true
    continue
  fi
  created=$(script_host)
  check "cscript creates the add-in" "$([[ $created == "created, AppCommand 0" ]] && echo ok || echo "$created")"
  # The package's rows first, before the suite's own registration tests rewrite them.
  run_suite "$root/build-$arch/windows_installed.log" "InstalledPackageTest.*"
  run_suite "$root/build-$arch/windows_tests.log" "-InstalledPackageTest.*:UpgradedPackageTest.*:UninstalledPackageTest.*"
  if [[ -s $screenshot ]]; then
    /usr/bin/convert "$screenshot" "$root/build-$arch/dialog.png" && echo "windows_test: $arch: screenshot build-$arch/dialog.png"
  fi

  # A later version (the next revision, otherwise the same package) replaces this one.
  version=${msi##*/ZAV_Parzello_17_00-}
  version=${version%%-*}
  later_version="${version%.*}.$((${version##*.} + 1))"
  later="$root/build-wine/ZAV_Parzello_17_00-$later_version-$msi_arch.msi"
  sed -E "s/ Version=\"$version\"/ Version=\"$later_version\"/" "$root/build-$arch/windows/zav_parzello.wxs" \
    >"$root/build-$arch/windows/later_version.wxs"
  (cd "$root/build-$arch/windows" && wixl -a "$msi_arch" -o "$later" later_version.wxs)
  echo "windows_test: $arch: msiexec /i ${later#"$root/"} /qn (upgrade to $later_version)"
  timeout 300 wine msiexec /i "$(winepath -w "$later")" /qn >>"$log" 2>&1 || true
  export ZAV_LATER_PACKAGE
  ZAV_LATER_PACKAGE=$(winepath -w "$later")
  run_suite "$root/build-$arch/windows_upgraded.log" "UpgradedPackageTest.*"
  unset ZAV_LATER_PACKAGE

  # msiexec /x answers 0 even when nothing was installed: what is left is checked instead.
  echo "windows_test: $arch: msiexec /x /qn"
  msi_path=$(winepath -w "$later")
  timeout 300 wine msiexec /x "$msi_path" /qn /l*v "$(winepath -w "$root/build-wine/uninstall-$arch.log")" >>"$log" 2>&1 || true
  run_suite "$root/build-$arch/windows_uninstalled.log" "UninstalledPackageTest.*"
  created=$(script_host)
  check "cscript no longer finds the add-in" "$([[ $created == "not created: "* ]] && echo ok || echo "$created")"
  timeout 30 wineserver -k >/dev/null 2>&1 || true
done

echo "$passed passed, $failed failed"
((failed == 0))
