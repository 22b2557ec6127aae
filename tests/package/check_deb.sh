#!/usr/bin/env bash
# Checks the Debian package scripts/package-deb made: lintian finds no errors,
# its desktop entry and AppStream metainfo validate, and the program unpacked
# from it (dpkg-deb -x into a temporary root) starts offscreen, and on a
# virtual screen, driven over the AT-SPI bus as a screen-reader user would
# drive it, slices a clip whose playlist then plays to its end in ffmpeg and
# in hls.js; quillmar-cli from it makes the same playlist.
#   check_deb.sh DIST_FOLDER VERSION
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tests=$(dirname "$here")
source "$tests/../scripts/lib/common.sh"

debs=("$1"/quillmar_"$2"_*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] ||
  fail_step "finding quillmar_$2 in $1" "run scripts/package-deb, which makes the package and then runs this check"
deb=${debs[0]}

lintian --fail-on error --tag-display-limit 0 "$deb" >&2 ||
  fail_step "checking the package with lintian" "lintian's errors (E:) are above"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/quillmar.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/io.github.quillmar.Quillmar.metainfo.xml" >/dev/null
grep -qx 'Icon=quillmar' "$root/usr/share/applications/quillmar.desktop"
for n in 16 22 24 32 48 64 128 256; do
  [[ $(file -b "$root/usr/share/icons/hicolor/${n}x$n/apps/quillmar.png") == "PNG image data, $n x $n,"* ]] ||
    { echo "check_deb: no $n px icon" >&2; exit 1; }
done
[[ -f $root/usr/share/icons/hicolor/scalable/apps/quillmar.svg ]]
for page in quillmar quillmar-cli; do
  [[ -z $(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/$page.1.gz" 2>&1 >/dev/null) ]] ||
    { echo "check_deb: the man page of $page has warnings" >&2; exit 1; }
done
for dependency in ffmpeg libqt6widgets6 qt6-translations-l10n; do
  dpkg-deb -f "$deb" Depends | grep -qw -- "$dependency" ||
    { echo "check_deb: the package does not depend on $dependency" >&2; exit 1; }
done

# Offscreen: it starts, and stays up until it is told to end.
QT_QPA_PLATFORM=offscreen "$root/usr/bin/quillmar" >"$work/offscreen.log" 2>&1 &
app=$!
sleep 3
kill -0 "$app" 2>/dev/null || { cat "$work/offscreen.log" >&2; echo "check_deb: the program did not stay up" >&2; exit 1; }
kill "$app"
wait "$app" || true

# On a virtual screen with the accessibility bus: a 24 s clip, sliced
# strictly, by a user who reads the progress through AT-SPI.
clips="$work/视频 文件夹"
mkdir -p "$clips"
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=640x360:rate=25:duration=24 \
  -f lavfi -i sine=frequency=440:duration=24 -c:v libx264 -preset ultrafast -c:a aac "$clips/第一集.mp4"
export LC_ALL=C.UTF-8
xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- bash -c '
  set -u
  /usr/libexec/at-spi-bus-launcher --launch-immediately & bus=$!
  sleep 1
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORMTHEME= "$1/usr/bin/quillmar" & app=$!
  /usr/bin/python3 "$3/drive_window.py" "$app" "$2"; driven=$?
  kill "$app" "$bus" 2>/dev/null
  wait "$app"
  exit $driven
' drive "$root" "$clips/第一集.mp4" "$here" || fail_step "slicing a clip with the unpacked program" "drive_window's words are above"
# The command line from the package, on a copy: every file sliced, exit 0.
mkdir -p "$work/cli"
cp "$clips/第一集.mp4" "$work/cli/"
"$root/usr/bin/quillmar-cli" --strict --json "$work/cli" >"$work/cli.json" ||
  { cat "$work/cli.json" >&2; echo "check_deb: quillmar-cli failed" >&2; exit 1; }
grep -q '"event":"batch_end","result":"ok"' "$work/cli.json"
cmp -s "$clips/out_slices/playlist.m3u8" "$work/cli/out_slices/playlist.m3u8" ||
  { echo "check_deb: quillmar-cli's playlist differs from the window's" >&2; exit 1; }
playlist="$clips/out_slices/playlist.m3u8"
packets=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
          -of default=nk=1:nw=1 "$playlist" 2>/dev/null | tail -1 || true)
[[ $packets == 600 ]] || { echo "check_deb: the playlist plays ${packets:-no} of 600 frames in ffmpeg" >&2; exit 1; }
node "$tests/player/play_hls.mjs" "$clips/out_slices" playlist.m3u8 >&2 ||
  fail_step "playing the playlist in hls.js" "the player's words are above"
echo "check_deb: lintian clean of errors; desktop entry and metainfo valid; the unpacked program sliced a clip" \
  "over AT-SPI, all 600 frames play in ffmpeg and in hls.js; quillmar-cli made the same playlist"
