#!/usr/bin/env bash
# Makes the clips the Windows suites slice with the bundled ffmpeg, with the
# host's ffmpeg (the bundled one has no test sources and few encoders):
#   make_clips.sh FOLDER FORMATS_TABLE
# FOLDER/audio.mp4 (12 s), FOLDER/long.mp4 (240 s), and in FOLDER/formats one
# 3 s clip per row of the format table, named <row>-<video>-<audio>.<suffix>.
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
row=0
while read -r suffix _demuxer video_decoder audio_decoder options; do
  [[ -z $suffix || $suffix == \#* || $suffix == also ]] && continue
  row=$((row + 1))
  # shellcheck disable=SC2086 # the table's options are words
  make "$folder/formats/$(printf %02d $row)-$video_decoder-$audio_decoder.$suffix" 3 $options
done <"$table"
