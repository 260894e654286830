#!/bin/sh
# Makes the HEIC/AVIF pictures the imaging and store tests read, with the
# encoder the system's libheif ships (heif-enc). Usage: make-fixtures.sh DIR
set -eu
out=$1
mkdir -p "$out"
cd "$out"

# Four quadrants (red, green / blue, yellow from the top left), 64 x 48.
convert -size 64x48 xc:'rgb(230,220,30)' \
    -fill 'rgb(220,30,30)' -draw 'rectangle 0,0 31,23' \
    -fill 'rgb(30,200,30)' -draw 'rectangle 32,0 63,23' \
    -fill 'rgb(30,30,220)' -draw 'rectangle 0,24 31,47' \
    -define png:color-type=2 quadrants.png

# The same as a JPEG whose Exif says "turn a quarter clockwise"; heif-enc
# carries that Exif into the HEIC but writes no irot, so the picture itself
# is upright as stored.
convert quadrants.png -quality 95 quadrants.jpg
{
    head -c 2 quadrants.jpg
    printf '\377\341\000\042Exif\000\000MM\000\052\000\000\000\010\000\001\001\022\000\003\000\000\000\001\000\006\000\000\000\000\000\000'
    tail -c +3 quadrants.jpg
} > exif6.jpg
heif-enc -q 92 -o exif6.heic exif6.jpg >/dev/null

# Left half opaque red, right half fully transparent.
convert -size 32x32 xc:none -fill 'rgb(220,30,30)' -draw 'rectangle 0,0 15,31' \
    -define png:color-type=6 alpha.png
heif-enc -L -p chroma=444 --matrix_coefficients=0 -A -o alpha.avif alpha.png >/dev/null

# Plain photographs for the store: a HEIC and an AVIF of the quadrants.
heif-enc -q 92 -o quadrants.heic quadrants.png >/dev/null
heif-enc -q 92 -A -o quadrants.avif quadrants.png >/dev/null

# Ten bits per channel (from a 16-bit PNG), as HDR phone pictures come.
convert -size 32x32 xc:'rgb(76%,30%,15%)' -depth 16 -define png:color-type=2 deep.png
heif-enc -b 10 -L -p chroma=444 --matrix_coefficients=0 -o deep.heic deep.png >/dev/null
