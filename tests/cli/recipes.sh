#!/usr/bin/env bash
# The README's and the man page's recipes for a library, run as written: the
# only change is the line that says where the library is. A small library
# (names with spaces and Chinese, a folder without videos, one nested) is
# sliced by each recipe in turn with the real ffmpeg; every video must get
# its playlist, and each playlist must play all of its video's frames.
#   recipes.sh README MAN_PAGE QUILLMAR_CLI
set -euo pipefail
readme=$1 man_page=$2 cli=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
lib=$work/library
mkdir -p "$work/bin" && ln -s "$cli" "$work/bin/quillmar-cli"
export PATH=$work/bin:$PATH

# 2 s at 25 fps: 50 frames each.
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=160x120:rate=25:duration=2 -f lavfi -i sine=duration=2 \
  -c:v libx264 -preset ultrafast -g 25 -c:a aac -shortest "$work/clip.mp4"
videos=0
for folder in "s 1" "第三季" "show/season 4"; do
  mkdir -p "$lib/$folder"
  for episode in a "c d" "第一集"; do
    cp "$work/clip.mp4" "$lib/$folder/$episode.mp4"
    videos=$((videos + 1))
  done
done
mkdir -p "$lib/empty" "$lib/notes" && echo x >"$lib/notes/readme.txt"

# The first sh block after the heading, and the man page's example block.
readme_block=$(awk '/^### Many cores, many machines/ { inside = 1 } inside && /^```sh/ { on = 1; next } on && /^```/ { exit } on' "$readme")
man_block=$(awk '/^\.SH EXAMPLES/ { inside = 1 } inside && /^\.nf/ { on = 1; next } on && /^\.fi/ { exit } on' "$man_page" |
  sed -e 's/\\-/-/g' -e 's/\\e/\\/g')

run_block() {  # NAME BLOCK
  local name=$1 block=$2
  grep -qx 'library=/srv/videos' <<<"$block" || { echo "recipes: $name: no line library=/srv/videos" >&2; exit 1; }
  local setup recipes
  setup=$(grep -v '^folders |' <<<"$block" | sed "s|^library=/srv/videos\$|library='$lib'|")
  mapfile -t recipes < <(grep '^folders |' <<<"$block")
  [[ ${#recipes[@]} -gt 0 ]] || { echo "recipes: $name: no recipe" >&2; exit 1; }
  for recipe in "${recipes[@]}"; do
    find "$lib" -name out_slices -prune -exec rm -rf {} +
    (cd "$work" && bash -c "set -euo pipefail; $setup
$recipe" >"$work/out.log" 2>&1) || { tail -n 20 "$work/out.log" >&2; echo "recipes: failed: $recipe" >&2; exit 1; }
    local made=0
    while IFS= read -r -d '' playlist; do
      made=$((made + 1))
      # The stream is listed under its program too: the first line counts.
      frames=$(ffprobe -v error -count_packets -select_streams v:0 -show_entries stream=nb_read_packets -of csv=p=0 "$playlist")
      frames=${frames%%$'\n'*}
      [[ $frames == 50 ]] || { echo "recipes: $recipe: $playlist plays $frames frames, not 50" >&2; exit 1; }
    done < <(find "$lib" -path '*/out_slices/*/playlist.m3u8' -print0)
    [[ $made == "$videos" ]] || { echo "recipes: $recipe: $made playlists, not $videos" >&2; exit 1; }
    echo "recipes: $name: $recipe: $made playlists, each 50 frames"
  done
}

run_block README "$readme_block"
run_block "man page" "$man_block"
