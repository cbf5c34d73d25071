#!/bin/bash
# Seeds for fuzz_segment_render and fuzz_pitch_contour, written in their
# input layouts (see the comments at the top of the two targets).
#   fuzz/render-seeds.sh RENDER_CORPUS CONTOUR_CORPUS
set -euo pipefail
render=$1
contour=$2
mkdir -p "$render" "$contour"

u8() { printf "\\x$(printf %02x $(( $1 & 255 )))"; }
u16() { u8 "$1"; u8 $(( $1 >> 8 )); }
many16() { for v in "$@"; do u16 "$v"; done; }

# format rate stereo kind start end gain splitA splitB fitAnchor stretchAnchor
# flags pitchStart pitchEnd volumeStart volumeEnd duration roughness marks...
segment() {
  local header=("${@:1:18}")
  local marks=("${@:19}")
  many16 "${header[@]}"
  u16 ${#marks[@]}
  many16 "${marks[@]}"
}
saw16() { for ((i = 0; i < $1; ++i)); do u16 $(( (i % 64) * 900 - 28000 )); done; }
saw8() { for ((i = 0; i < $1; ++i)); do u8 $(( (i % 50) * 5 + 3 )); done; }

{ segment 0 16000 0 0 0 320 0 -20 60 0 0 0 1500 1500 0 -60 3000 200 64 128 192 256; saw16 320; } \
  > "$render/voiced-16bit"
{ segment 0 44100 1 0 10 300 -30 20 60 150 100 0x312 700 1200 -100 20 500 1000 40 90 140 190 240; saw16 320; } \
  > "$render/voiced-fitted-stereo"
{ segment 1 22050 1 1 0 200 0 -10 20 0 0 0 0 0 0 0 400 0; saw8 200; } > "$render/unvoiced-8bit-stereo"
{ segment 0 8000 0 0 0 100 0 30 30 0 0 0x400 2000 2000 0 0 0 0 50; saw16 100; } > "$render/natural-length"

# Intonation and accent phrase definitions, then jobs.
ip() { many16 "$@"; }
job() { many16 "$1" "$2" "$3" "$4" "$5" "$6"; u8 "$7"; }
H=$(( 1 << 10 )); L=$(( 2 << 10 )); B=$(( 3 << 10 )); UP=$(( 4 << 10 )); DOWN=$(( 5 << 10 )); F=$(( 6 << 10 ))
{
  u8 2; u8 1
  ip 50 -30 -50 80 -10 -80 0 100
  ip -15 -25 -39 51 27 -45 -15 35
  ip 10 10
  job 800 $(( F | 3 )) 0 0 1100 100 0
  job 600 $(( H | 10 )) 0 $UP 1100 100 0
  job 700 0 $(( L | 1000 )) 0 1100 100 2
  job 0 0 0 $DOWN 1100 80 4
  job 900 $(( B | 50 )) $(( F | 5 )) 0 1300 120 1
  job 500 0 $(( F | 4 )) 0 1300 120 1
} > "$contour/two-phrases"
{
  u8 0; u8 0
  job 300 $(( L | 0 )) 0 0 1000 100 0
  job 300 0 0 0 1000 100 0
  job 300 0 $(( H | 20 )) 0 2000 100 0
} > "$contour/one-line"
