#!/usr/bin/env bash
# Makes the clips the Windows suites slice with the bundled ffmpeg, with the
# host's ffmpeg (the bundled one has no test sources and few encoders):
#   make_clips.sh FOLDER FORMATS_TABLE
# FOLDER/audio.mp4 (12 s), FOLDER/hevc.mp4 (12 s, hev1), FOLDER/screen.mp4,
# FOLDER/tv.ts and FOLDER/wide.mp4 (12 s, 640x360), FOLDER/long.mp4 (240 s),
# FOLDER/download.mp4 (a 30 s download cut at 99 %), in
# FOLDER/formats one 3 s clip per row of the format table, named
# <row>-<video>-<audio>.<suffix>, and in FOLDER/web the 12 s sources that
# strict mode converts for web playback.
set -euo pipefail
folder=$1 table=$2
export SVT_LOG=1  # SVT-AV1 reports its settings otherwise, whatever -v says
rm -rf "$folder"
mkdir -p "$folder/formats"
video=(-f lavfi -i testsrc2=size=320x240:rate=25)
audio=(-f lavfi -i sine=frequency=440:sample_rate=48000)
make() {
  local out=$1 seconds=$2
  shift 2
  ffmpeg -nostdin -v error -y "${video[@]}" "${audio[@]}" -t "$seconds" "$@" "$out"
}
make "$folder/audio.mp4" 12 -c:v libx264 -preset ultrafast -g 25 -c:a aac
make "$folder/long.mp4" 240 -c:v libx264 -preset ultrafast -g 25 -c:a aac
# A web download that stopped at 99 %: its index says more than it holds.
make "$folder/whole.mp4" 30 -c:v libx264 -preset ultrafast -g 25 -c:a aac -movflags +faststart
head -c $(($(stat -c %s "$folder/whole.mp4") * 99 / 100)) "$folder/whole.mp4" >"$folder/download.mp4"
hevc=(-c:v libx265 -x265-params log-level=error:keyint=25 -tag:v hvc1)
# A phone's HEVC as libx265 and many cameras tag it: hev1, which the copied
# MP4 segments must turn into hvc1.
make "$folder/hevc.mp4" 12 -c:v libx265 -x265-params log-level=error:keyint=25 -c:a aac
# A screen recording that pauses while nothing changes, with B-frames; and a
# TV recording, whose AAC carries a header on every frame.
make "$folder/screen.mp4" 12 -vf "select='lt(t,3)+between(t,5,5.02)+between(t,7,7.2)+gte(t,9.5)',setpts=PTS" \
  -fps_mode vfr -c:v libx264 -preset veryfast -force_key_frames 'expr:gte(t,n_forced*2)' -x264-params scenecut=0 \
  -c:a aac
make "$folder/tv.ts" 12 -c:v libx264 -preset ultrafast -g 25 -c:a aac
# A picture large enough for a ladder of two rungs.
ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=640x360:rate=25 "${audio[@]}" -t 12 -c:v libx264 \
  -preset ultrafast -g 25 -c:a aac "$folder/wide.mp4"
mkdir -p "$folder/web"
make "$folder/web/high10.mp4" 12 -c:v libx264 -preset ultrafast -pix_fmt yuv420p10le -c:a aac
make "$folder/web/prores422.mov" 12 -c:v prores_ks -pix_fmt yuv422p10le -c:a pcm_s16le
make "$folder/web/full444.mp4" 12 -c:v libx264 -preset ultrafast -pix_fmt yuv444p -c:a aac
make "$folder/web/hlg.mp4" 12 "${hevc[@]}" -pix_fmt yuv420p10le -color_primaries bt2020 -color_trc arib-std-b67 \
  -colorspace bt2020nc -c:a aac
make "$folder/web/pq.mp4" 12 "${hevc[@]}" -pix_fmt yuv420p10le -color_trc smpte2084 -c:a aac
video=(-f lavfi -i testsrc2=size=1280x720:rate=25,crop=1279:719,format=yuv444p)
make "$folder/web/odd.webm" 12 -c:v libvpx -b:v 1M -pix_fmt yuv420p -c:a libvorbis
video=(-f lavfi -i testsrc2=size=720x576:rate=25,setfield=tff)
make "$folder/web/interlaced.ts" 12 -c:v mpeg2video -flags +ildct+ilme -top 1 -b:v 4M -c:a mp2
video=(-f lavfi -i testsrc2=size=320x240:rate=25)
row=0
while read -r suffix _demuxer video_decoder audio_decoder options; do
  [[ -z $suffix || $suffix == \#* || $suffix == also ]] && continue
  row=$((row + 1))
  # shellcheck disable=SC2086 # the table's options are words
  make "$folder/formats/$(printf %02d $row)-$video_decoder-$audio_decoder.$suffix" 3 $options
done <"$table"
