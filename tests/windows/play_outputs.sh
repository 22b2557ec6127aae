#!/usr/bin/env bash
# Plays every playlist the Windows program wrote under FOLDER to its end, on
# the host: from disk in ffmpeg's HLS demuxer (every video packet of the
# 12 s source read; of a screen recording with pauses, every frame at its
# source's time) and, for H.264, over HTTP in hls.js. What strict mode
# made of the web sources (under */web/) must be what every browser plays:
# H.264 at High profile or lower, 8-bit 4:2:0, even-sized, progressive, SDR.
#   play_outputs.sh FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
export here

# The first line only, read to the end: ffprobe repeats a stream for each
# of a playlist's programs, and a reader that stops early would kill it.
video() { ffprobe -v error -select_streams v:0 -show_entries "stream=$1" -of default=nk=1:nw=1 "$2" | sed -n 1p; }

# Every video frame's time, in order.
frame_times() {
  ffprobe -v error -select_streams v:0 -show_entries packet=pts_time -of csv=p=0 "$1" | tr -d , | grep . | sort -n
}

check_playlist() {
  local playlist=$1 packets codec init tag segment facts source moved
  # A ladder: its playlist of rungs plays in hls.js; each rung's own is
  # checked as any playlist; its key frames' playlists hold a frame each.
  if grep -q '^#EXT-X-I-FRAMES-ONLY' "$playlist"; then
    return 0
  fi
  if grep -q '^#EXT-X-STREAM-INF:' "$playlist"; then
    node "$here/../player/play_hls.mjs" "$(dirname "$playlist")" "$(basename "$playlist")" >/dev/null \
      || { echo "play_outputs: $playlist did not play to its end in hls.js" >&2; return 1; }
    echo "play_outputs: $playlist, a ladder, plays to its end in hls.js"
    return 0
  fi
  packets=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets \
            -of default=nk=1:nw=1 "$playlist" | tail -1)
  if [[ $playlist == *screen*/out_slices/* ]]; then
    # The source beside out_slices: each frame at its time, after one offset.
    source=$(find "$(dirname "$(dirname "$playlist")")" -mindepth 1 -maxdepth 1 -type f -name '*.mp4' -print -quit)
    moved=$(paste <(frame_times "$source") <(frame_times "$playlist") |
              awk 'NR == 1 { d = $2 - $1 } { e = $2 - $1 - d; if (NF < 2 || e > 0.001 || e < -0.001) n++ }
                   END { print n + 0 }')
    [[ $moved == 0 ]] || { echo "play_outputs: $playlist: $moved frames not at their source's time" >&2; return 1; }
  elif [[ $packets != 300 ]]; then
    echo "play_outputs: $playlist: ffprobe read $packets video packets, not 300" >&2
    return 1
  fi
  codec=$(video codec_name "$playlist")
  # Copied HEVC in fMP4 is tagged as Apple's players require.
  init=$(sed -n 's/^#EXT-X-MAP:URI="\([^"]*\)".*/\1/p' "$playlist" | tr -d '\r')
  if [[ $codec == hevc && -n $init ]]; then
    tag=$(video codec_tag_string "$(dirname "$playlist")/$init")
    [[ $tag == hvc1 ]] || { echo "play_outputs: $playlist: HEVC tagged $tag, not hvc1" >&2; return 1; }
  fi
  if [[ $playlist == */web/* ]]; then
    segment=$(dirname "$playlist")/$(awk '!/^#/ { sub(/\r$/, ""); print; exit }' "$playlist")
    facts="$codec $(video profile "$segment") $(video pix_fmt "$segment") $(video color_transfer "$segment")"
    facts+=" $(video field_order "$segment") $(( $(video width "$segment") % 2 ))$(( $(video height "$segment") % 2 ))"
    if ! [[ $facts =~ ^h264\ (High|Main|Constrained\ Baseline)\ yuv420p\ (bt709|unknown)\ (progressive|unknown)\ 00$ ]]; then
      echo "play_outputs: $playlist is not what every browser plays: $facts" >&2
      return 1
    fi
  fi
  if [[ $codec != h264 ]]; then
    echo "play_outputs: $playlist ($codec) plays to its end from disk"
    return 0
  fi
  node "$here/../player/play_hls.mjs" "$(dirname "$playlist")" "$(basename "$playlist")" >/dev/null \
    || { echo "play_outputs: $playlist did not play to its end in hls.js" >&2; return 1; }
  echo "play_outputs: $playlist plays to its end in both players"
}

# Segments without a playlist are the container their extension names, and
# each plays by itself in a browser's <video>.
check_segments() {
  local out=$1 segment format expected
  for segment in "$out"/*_00000.* "$out"/*_00002.*; do
    format=$(ffprobe -v error -show_entries format=format_name -of default=nk=1:nw=1 "$segment")
    case $segment in
      *.mp4) expected=mov,mp4,m4a,3gp,3g2,mj2 ;;
      *.mkv) expected=matroska,webm ;;
    esac
    [[ $format == "$expected" ]] || { echo "play_outputs: $segment is $format, not $expected" >&2; return 1; }
  done
  node "$here/../player/play_hls.mjs" "$out" "$(basename "$out"/*_00000.*)" "$(basename "$out"/*_00002.*)" \
    >/dev/null || { echo "play_outputs: $out's segments did not play in Chromium" >&2; return 1; }
  echo "play_outputs: $out's segments are what their names say and play"
}
export -f video frame_times check_playlist check_segments

mapfile -d '' playlists < <(find "$1" -path '*/stop' -prune -o -name '*.m3u8' -print0)
[[ ${#playlists[@]} -ge 2 ]] || { echo "play_outputs: only ${#playlists[@]} playlists under $1" >&2; exit 1; }
containers=()
for out in "$1"/containers\ */out_slices; do
  [[ -d $out ]] && containers+=("$out")
done
[[ ${#containers[@]} -eq 4 ]] || { echo "play_outputs: ${#containers[@]} container folders under $1, not 4" >&2; exit 1; }

# Each check waits mostly on the player's clock, so four run at once.
# shellcheck disable=SC2016 # expanded by the bash that xargs starts
{
  printf 'check_playlist\0%s\0' "${playlists[@]}"
  printf 'check_segments\0%s\0' "${containers[@]}"
} | xargs -0 -n 2 -P 4 bash -c 'set -euo pipefail; "$0" "$1"'
