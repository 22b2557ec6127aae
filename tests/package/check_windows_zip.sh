#!/usr/bin/env bash
# Checks the Windows zip scripts/package-windows made: unpacked into a folder
# whose name has a space and Chinese characters, with nothing else to load
# from, quillmar.exe must slice a clip with its own ffmpeg, driven under Wine
# on a Chinese desktop as a user does, and exit cleanly when its window is
# closed; the system's file dialog and Qt's own buttons must be Chinese; and
# quillmar-cli.exe must slice one strictly.
#   check_windows_zip.sh ZIP WINDOW_PROBE QT_TEXTS_PROBE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../../scripts/lib/common.sh"
zip=$1
window_probe=$2
qt_texts_probe=$3
[[ -f $zip ]] || fail_step "finding $zip" "run scripts/package-windows, which makes the zip and then runs this check"
name=$(basename "$zip" .zip)

# The check runs in a Wine prefix of its own with no DLL search path, so only
# what the zip holds can be loaded.
check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT
folder="$check/切片 工具"
mkdir -p "$folder"
(cd "$folder" && cmake -E tar xf "$zip")
# Every licence the bundled binaries need, and the source the LGPL and the
# GPL ask for in the sources zip beside it.
for licence in Quillmar-MIT.txt Qt-LGPL-3.0.txt GPL-3.0.txt ffmpeg-x264-GPL-2.0.txt MinGW-libstdc++-libgcc.txt \
               MinGW-winpthreads.txt; do
  [[ -s "$folder/$name/licenses/$licence" ]] || fail_step "finding licenses/$licence in the zip" "see cmake/windows/package.cmake"
done
grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$folder/$name/licenses/MinGW-libstdc++-libgcc.txt" ||
  fail_step "finding the GCC Runtime Library Exception" "see cmake/windows/package.cmake"
# Scoop's manifest names this zip by its hash, and what it installs is there.
python3 - "$(dirname "$zip")/quillmar.json" "$zip" "$folder" <<'PY' || fail_step "checking quillmar.json" "run scripts/package-windows"
import hashlib, json, os, sys
manifest, zip_path, folder = sys.argv[1:]
m = json.load(open(manifest, encoding="utf-8"))
arch = m["architecture"]["64bit"]
name = os.path.basename(zip_path)
assert arch["hash"] == hashlib.sha256(open(zip_path, "rb").read()).hexdigest(), "hash"
assert arch["url"].endswith("/v" + m["version"] + "/" + name), arch["url"]
assert name == "quillmar-" + m["version"] + "-windows-x64.zip", name
root = os.path.join(folder, arch["extract_dir"])
for exe in [m["bin"]] + [s[0] for s in m["shortcuts"]]:
    assert os.path.isfile(os.path.join(root, exe)), exe
PY
sources_zip=$(dirname "$zip")/$name-sources.zip
listing=$(cmake -E tar tf "$sources_zip")
for package in qt6-base ffmpeg x264 dav1d zimg; do
  grep -q "/debian/${package}_.*\.dsc$" <<<"$listing" ||
    fail_step "finding the $package source package in $(basename "$sources_zip")" "run scripts/package-windows"
done
export WINEPREFIX=$check/wineprefix WINEDEBUG=-all
unset WINEPATH
cp "$window_probe" "$check/window_probe.exe"
# The window runs on a Chinese desktop (scripts/package-windows makes the
# locale): the system's file dialog and Qt's own buttons speak its language.
has_chinese_locale || fail_step "finding the zh_CN.UTF-8 locale" "run scripts/package-windows"
clip_folder="$check/视频 文件夹"
mkdir -p "$clip_folder"
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x240:rate=25:duration=12 \
  -f lavfi -i sine=frequency=440:duration=12 -c:v libx264 -preset ultrafast -c:a aac "$clip_folder/第一集.mp4"
LANG=zh_CN.UTF-8 xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -u
  # The prefix is made, on the screen, before two programs start in it.
  /usr/lib/wine/wine64 wineboot </dev/null >/dev/null 2>&1
  cd "$1"
  timeout 300 /usr/lib/wine/wine64 quillmar.exe & app=$!
  if ! /usr/lib/wine/wine64 "$2" Quillmar 240 slice "Z:${3//\//\\}" chinese; then
    echo "check_windows_zip: driving the window failed" >&2
    kill "$app"; exit 1
  fi
  wait "$app" || { echo "check_windows_zip: quillmar.exe exited with $?" >&2; exit 1; }
' check "$folder/$name" "$check/window_probe.exe" "$clip_folder/第一集.mp4"
/usr/lib/wine/wineserver -k 2>/dev/null || true
# The bundled ffmpeg made it: no other was reachable. It plays to the end.
playlist="$clip_folder/out_slices/playlist.m3u8"
packets=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
          -of default=nk=1:nw=1 "$playlist" 2>/dev/null | tail -1 || true)
if [[ $packets != 300 ]]; then
  echo "check_windows_zip: the unpacked program's playlist does not play to its end (${packets:-no} packets)" >&2
  exit 1
fi
# Qt's buttons from the translations the zip carries, read as the program
# reads them.
cp "$qt_texts_probe" "$folder/$name/qt_texts_probe.exe"
qt_texts=$(cd "$folder/$name" && LANG=zh_CN.UTF-8 xvfb-run -a /usr/lib/wine/wine64 qt_texts_probe.exe 2>"$check/qt_texts.err" |
           tr -d '\r' | tr '\n' ' ' || true)
rm "$folder/$name/qt_texts_probe.exe"
/usr/lib/wine/wineserver -k 2>/dev/null || true
if [[ $qt_texts != "确定 打开 取消 " ]]; then
  cat "$check/qt_texts.err" >&2
  echo "check_windows_zip: Qt's buttons read \"$qt_texts\", not 确定 打开 取消" >&2
  exit 1
fi
# The command line from the zip, with the same bundled ffmpeg, strict this
# time: exit status 0, its JSON's last event the batch's success.
cli_folder="$check/命令 行"
mkdir -p "$cli_folder"
cp "$clip_folder/第一集.mp4" "$cli_folder/第二集.mp4"
if ! (cd "$folder/$name" && /usr/lib/wine/wine64 quillmar-cli.exe --strict --json "Z:${cli_folder//\//\\}" \
        >"$check/cli.json" 2>"$check/cli.err"); then
  cat "$check/cli.json" "$check/cli.err" >&2
  echo "check_windows_zip: quillmar-cli.exe failed" >&2
  exit 1
fi
/usr/lib/wine/wineserver -k 2>/dev/null || true
tail -1 "$check/cli.json" | grep -q '^{"event":"batch_end","result":"ok"' ||
  { tail -3 "$check/cli.json" >&2; echo "check_windows_zip: quillmar-cli.exe did not end with success" >&2; exit 1; }
# ffmpeg's banner, which the log shows, names no folder of the machine that
# built it.
grep -q 'configuration: --' "$check/cli.json" ||
  { echo "check_windows_zip: ffmpeg's banner is not in quillmar-cli.exe's log" >&2; exit 1; }
if grep -o 'configuration: --[^"]*' "$check/cli.json" | grep -E -- "--prefix=($HOME|/root|/home)|\.cache"; then
  echo "check_windows_zip: the bundled ffmpeg's banner shows the build machine's folders" >&2
  exit 1
fi
packets=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
          -of default=nk=1:nw=1 "$cli_folder/out_slices/playlist.m3u8" 2>/dev/null | tail -1 || true)
[[ $packets == 300 ]] ||
  { echo "check_windows_zip: quillmar-cli.exe's playlist plays ${packets:-no} of 300 frames" >&2; exit 1; }
echo "check_windows_zip: the unpacked program sliced a clip with its own ffmpeg, all 300 frames play, and it exited" \
  "cleanly; on a Chinese desktop the file dialog and Qt's buttons read 打开, 取消 and 确定;" \
  "quillmar-cli.exe sliced one strictly, all 300 frames play"
