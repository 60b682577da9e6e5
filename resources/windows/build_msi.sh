#!/bin/sh
# Builds a Windows Installer package from a WiX source with msitools' wixl, its texts in code
# page 1251 (Cyrillic), the page Windows uses for Russian.
#
# usage: build_msi.sh x86|x64 SOURCE.wxs FOLDER OUTPUT.msi
#   The files the source names are found in FOLDER: wixl takes paths relative to where it runs.
#
# wixl writes the tables' strings in the code page that WINDOWS_LANGUAGE names and leaves the
# database's code page neutral, dropping silently a string that page cannot hold; importing
# _ForceCodepage then marks the database as code page 1251. The summary's subject and author
# it writes in UTF-8 whatever the page, so they are set again from the tables in code page 1251.
set -eu

arch=$1
source=$(realpath "$2")
folder=$3
output=$(realpath "$4")

if ! iconv -f UTF-8 -t CP1251 "$source" >/dev/null 2>&1; then
    echo "$source: the package's texts must be in code page 1251 (Cyrillic and Latin)" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINDOWS_LANGUAGE=ru
(cd "$folder" && wixl --arch "$arch" --output "$work/package.msi" "$source")

property() {
    msiinfo export "$work/package.msi" Property | sed -n "s/^$1	//p" | tr -d '\r'
}
name=$(property ProductName)
maker=$(property Manufacturer)
if [ -z "$name" ]; then
    echo "$source: wixl stored no ProductName" >&2
    exit 1
fi

printf '\r\n\r\n1251\t_ForceCodepage\r\n' >"$work/_ForceCodepage.idt"
(cd "$work" && msibuild package.msi -i _ForceCodepage.idt \
    -s "$(printf '%s' "$name" | iconv -f UTF-8 -t CP1251)" \
    "$(printf '%s' "$maker" | iconv -f UTF-8 -t CP1251)")
mv "$work/package.msi" "$output"
