#!/usr/bin/env bash
# What Explorer and Windows read from an exe's resources: the icon in every
# size, the version information and the manifest's settings.
# Usage: check_resources.sh EXE VERSION
set -euo pipefail
exe=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "check_resources: $exe: $*" >&2; exit 1; }

wrestool --extract --type=14 --output="$work/icon.ico" "$exe" || fail "no icon group"
sizes=$(icotool --list "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
[[ $sizes == "16 24 32 48 256 " ]] || fail "icon sizes are '$sizes'"

wrestool --extract --raw --type=24 --name=1 "$exe" >"$work/manifest.xml" || true
[[ -s $work/manifest.xml ]] || fail "no manifest with id 1"
for want in '<longPathAware[^>]*>true</longPathAware>' '<dpiAwareness[^>]*>PerMonitorV2</dpiAwareness>' \
  'supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
  'requestedExecutionLevel level="asInvoker"'; do
  grep -Eq "$want" "$work/manifest.xml" || fail "the manifest lacks $want"
done
xmllint --noout "$work/manifest.xml" 2>/dev/null || ! command -v xmllint >/dev/null || fail "the manifest is not well-formed"

# The version block holds its texts in UTF-16, each name followed by its
# value; a name comes after its entry's type, 0 or 1, so after a line end
# here or U+0001.
wrestool --extract --raw --type=16 "$exe" >"$work/version.bin" || true
[[ -s $work/version.bin ]] || fail "no version information"
texts=$(iconv -f UTF-16LE -t UTF-8 "$work/version.bin" 2>/dev/null | tr '\0' '\n' | grep -v '^$' || true)
value_of() { grep -a -A1 -E "(^|$(printf '\001'))$1\$" <<<"$texts" | sed -n 2p; }
[[ $(value_of ProductName) == Quillmar ]] || fail "ProductName is '$(value_of ProductName)'"
[[ $(value_of ProductVersion) == "$version" ]] || fail "ProductVersion is '$(value_of ProductVersion)'"
[[ $(value_of FileVersion) == "$version".* ]] || fail "FileVersion is '$(value_of FileVersion)'"
[[ $(value_of OriginalFilename) == "$(basename "$exe")" ]] || fail "OriginalFilename is '$(value_of OriginalFilename)'"
[[ $(value_of FileDescription) == *视频切片* ]] || fail "FileDescription is '$(value_of FileDescription)'"
[[ $(value_of LegalCopyright) == Copyright* ]] || fail "LegalCopyright is '$(value_of LegalCopyright)'"
echo "check_resources: $(basename "$exe"): icon ${sizes% }, version $(value_of FileVersion), manifest as expected"
