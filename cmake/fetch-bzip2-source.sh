#!/usr/bin/env bash
# The original bzip2 sources for the Windows build: Debian has no mingw-w64
# libbz2, so the DLL-free installer compiles them in. They come from
# Debian's own source package of the libbz2 the Linux build links, fetched
# with apt-get source through a private source list (the machine's apt
# configuration stays as it is); apt checks the archive's signature and the
# files' checksums. Only the upstream tarball is unpacked.
#   fetch-bzip2-source.sh <folder>     → <folder>/bzlib.c and its kin
set -euo pipefail

target=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/download"
cat >"$work/sources.list" <<LIST
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
LIST
apt_options=(-o "Dir::Etc::SourceList=$work/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o "Dir::State::Lists=$work/lists" -o "Dir::Cache=$work/cache" -o APT::Sandbox::User=root -qq)
apt-get "${apt_options[@]}" update
version=$(dpkg-query -W -f='${source:Version}' libbz2-dev 2>/dev/null || true)
(cd "$work/download" && apt-get "${apt_options[@]}" source --download-only "bzip2${version:+=$version}")
tarball=$(ls "$work"/download/bzip2_*.orig.tar.*)
mkdir -p "$work/unpacked"
tar -xf "$tarball" -C "$work/unpacked"
source=$(ls -d "$work"/unpacked/bzip2-*)
for file in blocksort.c huffman.c crctable.c randtable.c compress.c decompress.c bzlib.c bzlib.h bzlib_private.h LICENSE; do
  test -f "$source/$file" || { echo "fetch-bzip2-source.sh: $file is missing from $tarball" >&2; exit 1; }
done
mkdir -p "$target"
cp "$source"/{blocksort.c,huffman.c,crctable.c,randtable.c,compress.c,decompress.c,bzlib.c,bzlib.h,bzlib_private.h,LICENSE} "$target/"
echo "bzip2 sources from $(basename "$tarball") in $target"
