#!/bin/sh
# Writes the seed corpus of fuzz_heifdecode with the system's heif-enc:
# small HEIC and AVIF pictures covering what phones and cameras write
# (lossy and lossless, alpha, thumbnails, Exif, 10 bits, several images).
# Usage: fuzz/make-heif-seeds.sh [DIR]   (default fuzz/corpus/heifdecode)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/corpus/heifdecode}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"

convert -size 48x32 xc:'rgb(230,220,30)' -fill 'rgb(220,30,30)' -draw 'rectangle 0,0 23,15' \
    -fill 'rgb(30,30,220)' -draw 'rectangle 24,16 47,31' -define png:color-type=2 q.png
convert -size 32x32 xc:none -fill 'rgb(220,30,30)' -draw 'rectangle 0,0 15,31' -define png:color-type=6 a.png
convert -size 40x30 gradient:red-blue -depth 16 -define png:color-type=2 deep.png
# A JPEG with an Exif segment (orientation 6), which heif-enc carries over.
convert q.png -quality 90 q.jpg
{
    head -c 2 q.jpg
    printf '\377\341\000\042Exif\000\000MM\000\052\000\000\000\010\000\001\001\022\000\003\000\000\000\001\000\006\000\000\000\000\000\000'
    tail -c +3 q.jpg
} > exif.jpg

heif-enc -q 50 -o "$out/plain.heic" q.png >/dev/null
heif-enc -q 50 -t 16 -o "$out/thumb.heic" q.png >/dev/null
heif-enc -q 50 -o "$out/exif.heic" exif.jpg >/dev/null
heif-enc -L -p chroma=444 --matrix_coefficients=0 -o "$out/lossless.heic" q.png >/dev/null
heif-enc -b 10 -q 50 -o "$out/deep.heic" deep.png >/dev/null
heif-enc -q 50 -o "$out/two.heic" q.png a.png >/dev/null
heif-enc -q 50 -A -o "$out/plain.avif" q.png >/dev/null
heif-enc -q 50 -A -t 16 -o "$out/alpha.avif" a.png >/dev/null
