#!/usr/bin/env bash
# Checks the per-user installer scripts/package-windows made, under Wine in a
# prefix of its own: installed silently, the program is in
# %LOCALAPPDATA%\Programs\Quillmar, its Start-menu entry starts the window,
# the user's Uninstall key names it, and the installed quillmar-cli.exe
# slices a clip with the bundled ffmpeg; uninstalled silently, no file,
# shortcut or key is left.
#   check_windows_installer.sh SETUP WINDOW_PROBE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/common.sh"
setup=$1
window_probe=$2
[[ -f $setup ]] || fail_step "finding $setup" "run scripts/package-windows, which makes the installer and then runs this check"
# The whole check runs on one virtual screen: the prefix's desktop, made by
# its first program, is where the window later shows.
if [[ -z ${DISPLAY:-} ]]; then exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"; fi

check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT
export WINEPREFIX=$check/wineprefix WINEDEBUG=-all
unset WINEPATH
wine=/usr/lib/wine/wine64
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmar'
# Waits for every program in the prefix: an installer and an uninstaller
# return before their work is done.
settle() { /usr/lib/wine/wineserver -w; }

"$wine" wineboot </dev/null >/dev/null 2>&1
settle
"$wine" "$setup" /S </dev/null >/dev/null 2>&1 || fail_step "installing silently" "see packaging/windows/installer.nsi"
settle
home=
for folder in "$WINEPREFIX"/drive_c/users/*; do
  [[ $(basename "$folder") != Public ]] && home=$folder && break
done
[[ -n $home ]] || fail_step "finding the user's folder in the prefix" "see $WINEPREFIX/drive_c/users"
installed=$home/AppData/Local/Programs/Quillmar
shortcut="$home/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Quillmar 视频切片.lnk"
for file in quillmar.exe quillmar-cli.exe ffmpeg.exe Uninstall.exe licenses/Qt-LGPL-3.0.txt; do
  [[ -f $installed/$file ]] || fail_step "finding $file in the install folder" "see packaging/windows/installer.nsi"
done
[[ -f $shortcut ]] || fail_step "finding the Start-menu entry" "see packaging/windows/installer.nsi"
registered=$("$wine" reg query "$key" 2>/dev/null | tr -d '\r')
for value in 'DisplayVersion    REG_SZ    [0-9]' 'Publisher    REG_SZ    Quillmar' \
             'UninstallString    REG_SZ    "C:\\users\\.*\\AppData\\Local\\Programs\\Quillmar\\Uninstall.exe"' \
             'DisplayIcon    REG_SZ    C:\\users\\.*\\quillmar.exe'; do
  grep -q "$value" <<<"$registered" || fail_step "finding $value under $key" "see packaging/windows/installer.nsi"
done

# The entry starts the window; the installed command line slices a clip.
cp "$window_probe" "$check/window_probe.exe"
"$wine" start /unix "$shortcut" </dev/null >/dev/null 2>&1
"$wine" "$check/window_probe.exe" Quillmar 120 close ||
  fail_step "starting the window from its Start-menu entry" "see packaging/windows/installer.nsi"
settle
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x240:rate=25:duration=8 -f lavfi -i sine=duration=8 \
  -c:v libx264 -preset ultrafast -c:a aac "$check/clip.mp4"
(cd "$check" && "$wine" "$installed/quillmar-cli.exe" --seconds 4 'Z:'"${check//\//\\}"'\clip.mp4' </dev/null >"$check/cli.log" 2>&1) ||
  { cat "$check/cli.log" >&2; fail_step "slicing with the installed quillmar-cli.exe" "its words are above"; }
[[ -s $check/out_slices/playlist.m3u8 ]] || fail_step "finding the installed program's playlist" "see $check/cli.log"
settle

"$wine" "$installed/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail_step "uninstalling silently" "see packaging/windows/installer.nsi"
settle
[[ ! -e $installed ]] || fail_step "finding the install folder gone" "left: $(ls "$installed")"
[[ ! -e $shortcut ]] || fail_step "finding the Start-menu entry gone" "see packaging/windows/installer.nsi"
! "$wine" reg query "$key" >/dev/null 2>&1 || fail_step "finding $key gone" "see packaging/windows/installer.nsi"
echo "check_windows_installer: installs, starts, slices and uninstalls silently"
