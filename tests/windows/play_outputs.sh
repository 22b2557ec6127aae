#!/usr/bin/env bash
# Plays every playlist the Windows program wrote under FOLDER to its end, on
# the host: from disk in ffmpeg's HLS demuxer (every video packet of the
# 12 s source read) and over HTTP in hls.js.
#   play_outputs.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
found=0
while IFS= read -r -d '' playlist; do
  found=$((found + 1))
  packets=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
            -of default=nk=1:nw=1 "$playlist" | tail -1)
  if [[ $packets != 300 ]]; then
    echo "play_outputs: $playlist: ffprobe read $packets video packets, not 300" >&2
    exit 1
  fi
  node "$here/../player/play_hls.mjs" "$(dirname "$playlist")" "$(basename "$playlist")" >/dev/null \
    || { echo "play_outputs: $playlist did not play to its end in hls.js" >&2; exit 1; }
  echo "play_outputs: $playlist plays to its end in both players"
done < <(find "$1" -path '*/stop' -prune -o -name '*.m3u8' -print0)
[[ $found -ge 2 ]] || { echo "play_outputs: only $found playlists under $1" >&2; exit 1; }
