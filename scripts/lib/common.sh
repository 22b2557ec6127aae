# Sourced by the scripts in scripts/: what more than one of them needs.

# fail_step WHAT HINT: ends the script with one line naming the step that
# failed and one saying what to try.
fail_step() {
  echo "${0##*/}: failed while $1." >&2
  echo "${0##*/}: try: $2" >&2
  exit 1
}

# install_missing PACKAGE...: installs those of Debian's packages that are not
# installed yet; silent when all are. apt's own words are shown when it fails.
install_missing() {
  local missing=() p status
  for p in "$@"; do
    status=$(dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null || true)
    [[ $status == ii* ]] || missing+=("$p")
  done
  [[ ${#missing[@]} -eq 0 ]] && return 0
  local sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then
    command -v sudo >/dev/null ||
      fail_step "installing ${missing[*]}" "run as root, or install them with apt-get first"
    sudo_cmd=(sudo)
  fi
  echo "${0##*/}: installing ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  local log
  log=$(mktemp)
  if ! "${sudo_cmd[@]}" apt-get update -qq >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    rm -f "$log"
    fail_step "reading Debian's package lists (apt-get update)" \
      "check the network and the archive entries in /etc/apt/sources.list*, then run this again"
  fi
  if ! "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    rm -f "$log"
    fail_step "installing ${missing[*]} from Debian's archive" \
      "apt-get install ${missing[*]} by hand to see which one is missing from this release or mirror"
  fi
  rm -f "$log"
}

# Wine speaks Chinese only in a locale the host has.
has_chinese_locale() { locale -a 2>/dev/null | grep -qix 'zh_CN.utf-\?8'; }
ensure_chinese_locale() {
  has_chinese_locale && return 0
  install_missing locales
  local sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
}

# A cross-built dependency lives in CACHE_ROOT/NAME, finished when it holds
# .complete. Its prebuilt archive is NAME.tar.xz, holding the folder NAME
# itself, with NAME.tar.xz.sha256 beside it in sha256sum's format.

# restore_prebuilt NAME CACHE_ROOT: when $QUILLMAR_PREBUILT names a folder
# holding NAME's archive whose checksum matches, unpacks it into CACHE_ROOT
# and succeeds; otherwise changes nothing and fails, so the caller builds.
restore_prebuilt() {
  local name=$1 cache=$2 dir=${QUILLMAR_PREBUILT:-}
  [[ -n $dir && -f $dir/$name.tar.xz && -f $dir/$name.tar.xz.sha256 ]] || return 1
  if ! (cd "$dir" && sha256sum --status -c "$name.tar.xz.sha256"); then
    echo "${0##*/}: $dir/$name.tar.xz does not match its checksum; building instead" >&2
    return 1
  fi
  # Unpacked beside the cache and moved into place whole, so an interrupted
  # unpack never looks complete.
  mkdir -p "$cache"
  local tmp
  tmp=$(mktemp -d "$cache/.restore-XXXXXX")
  if ! tar -C "$tmp" -xJf "$dir/$name.tar.xz" || [[ ! -f $tmp/$name/.complete ]]; then
    echo "${0##*/}: $dir/$name.tar.xz does not hold $name/.complete; building instead" >&2
    rm -rf "$tmp"
    return 1
  fi
  rm -rf "${cache:?}/$name"
  mv "$tmp/$name" "$cache/$name"
  rm -rf "$tmp"
  echo "${0##*/}: restored $name from $dir" >&2
}

# parse_export_option [--export DIR]: the cross-build scripts' one option;
# sets export_dir (empty without it), exits with a usage line otherwise.
parse_export_option() {
  export_dir=
  if [[ $# -eq 2 && $1 == --export ]]; then
    export_dir=$(realpath -m "$2")
  elif [[ $# -ne 0 ]]; then
    echo "usage: scripts/${0##*/} [--export DIR]" >&2
    exit 2
  fi
}

# finish_cached NAME CACHE_ROOT: the cache folder is complete; writes its
# archive when --export asked for one, prints the folder and exits.
finish_cached() {
  [[ -z $export_dir ]] || export_prebuilt "$1" "$2" "$export_dir"
  echo "$2/$1"
  exit 0
}

# export_prebuilt NAME CACHE_ROOT DIR: writes DIR/NAME.tar.xz and its
# .sha256 from the finished CACHE_ROOT/NAME. The same tree gives the same
# bytes: names sorted, no times or owners.
export_prebuilt() {
  local name=$1 cache=$2 dir=$3
  [[ -f $cache/$name/.complete ]] || { echo "${0##*/}: $cache/$name is not complete" >&2; return 1; }
  mkdir -p "$dir"
  tar -C "$cache" --sort=name --mtime=@0 --owner=0 --group=0 --numeric-owner \
    -cf - "$name" | xz -T0 -9 >"$dir/$name.tar.xz.part"
  mv "$dir/$name.tar.xz.part" "$dir/$name.tar.xz"
  (cd "$dir" && sha256sum "$name.tar.xz" >"$name.tar.xz.sha256")
  echo "${0##*/}: wrote $dir/$name.tar.xz ($(du -k "$dir/$name.tar.xz" | cut -f1) KiB)" >&2
}

# fetch_debian_source WORK DEST PACKAGE=VERSION...: downloads those source
# packages into DEST through the system's own archive entries turned into
# deb-src ones, with apt options of our own under WORK, so the system's
# sources are never touched. apt checks every file against the archive's
# signed index; callers unpack with dpkg-source, which checks them against
# the .dsc again.
fetch_debian_source() {
  local work=$1 dest=$2 f
  shift 2
  rm -rf "$work/apt"
  mkdir -p "$dest" "$work/apt/parts" "$work/apt/lists/partial"
  : >"$work/apt/sources.list"
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] && sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$f" >>"$work/apt/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] && sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/apt/parts/$(basename "$f")"
  done
  local apt_opts=(-o "Dir::Etc::SourceList=$work/apt/sources.list"
                  -o "Dir::Etc::SourceParts=$work/apt/parts"
                  -o "Dir::State::Lists=$work/apt/lists"
                  -o "APT::Sandbox::User=root")
  echo "${0##*/}: fetching $* source" >&2
  apt-get "${apt_opts[@]}" update -qq >&2
  (cd "$dest" && apt-get "${apt_opts[@]}" source --download-only -qq "$@" >&2)
}
