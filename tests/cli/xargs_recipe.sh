#!/usr/bin/env bash
# The README's recipe for a library on all cores: every folder that holds a
# video, once, each sliced by its own quillmar-cli, two at a time. Every
# video gets its playlist and xargs sees every invocation succeed.
#   xargs_recipe.sh QUILLMAR_CLI FAKE_FFMPEG
set -euo pipefail
cli=$1 fake=$2
lib=$(mktemp -d)
trap 'rm -rf "$lib"' EXIT
for folder in "s 1" s2 "第三季" "show/season 4"; do
  mkdir -p "$lib/$folder"
  for episode in a b "c d"; do echo x >"$lib/$folder/$episode.mp4"; done
done
mkdir -p "$lib/empty" "$lib/notes" && echo x >"$lib/notes/readme.txt"
export FAKE_CHILD_STEPS=mimic
find "$lib" -name out_slices -prune -o -type f -iname '*.mp4' -printf '%h\0' | sort -zu |
  xargs -0 -P 2 -n 1 "$cli" --ffmpeg "$fake" >/dev/null
made=$(find "$lib" -path '*/out_slices/*/playlist.m3u8' | wc -l)
[[ $made == 12 ]] || { echo "xargs_recipe: $made playlists, not 12" >&2; exit 1; }
echo "xargs_recipe: 4 folders, 12 playlists"
