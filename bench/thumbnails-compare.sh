#!/bin/sh
# Thumbnails per second for a folder of photographs: the picture list's
# loader against outside tools, in one run on the same files.
#
# Sets: 100 photos of 12 megapixels and 100 of 24 megapixels (JPEG q90,
# photo-like with noise, every fourth with a camera preview), made by
# bench_thumbnails in a temporary folder. The page cache is warmed before
# the runs, so disk speed does not count. Every tool runs as one process per
# set; "first 24" is the time until the first screenful (24 thumbnails) is
# there (for the outside tools: a separate run on the first 24 files).
#
#   loader, cold cache, preview off   decodes every photograph, writes the
#                                     shared thumbnail folder
#   loader, cold cache, preview on    takes the camera preview when it fits
#   loader, warm cache                reads the thumbnails written before
#   vipsthumbnail -s 92               default threading and one thread
#   mogrify -thumbnail 92x92          with jpeg:size=184x184
#
# Usage: bench/thumbnails-compare.sh [BUILD_DIR]
#   BUILD_DIR  a build with LUMARBO_BENCH=ON (default: build)
# The outside tools: apt-get install libvips-tools imagemagick
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
bench=$build/bench/bench_thumbnails
[ -x "$bench" ] || { echo "no $bench (configure with -DLUMARBO_BENCH=ON)" >&2; exit 1; }
vips=$(command -v vipsthumbnail 2>/dev/null || true)
mogrify=$(command -v mogrify-im6.q16 2>/dev/null || command -v mogrify 2>/dev/null || true)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "making the photographs in $work ..."
"$bench" --generate="$work/photos"
cat "$work"/photos/*/*.jpg >/dev/null

now() { date +%s.%N; }
# name set seconds-all first24
row() { awk -v n="$1" -v s="$2" -v a="$3" -v f="$4" 'BEGIN { printf "%-34s %-5s %8.2f %10.1f %10.2f\n", n, s, a, 100 / a, f }'; }
timed() { # command...: prints the seconds it took
    t0=$(now); "$@" >/dev/null 2>&1; t1=$(now)
    awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }'
}
first24() { # dir: the first 24 files in name order into $work/first24
    rm -rf "$work/first24"; mkdir -p "$work/first24"
    ls "$1"/*.jpg | sort | head -n 24 | while read -r f; do ln -s "$f" "$work/first24/"; done
}

printf "%-34s %-5s %8s %10s %10s\n" tool set "all [s]" "thumbs/s" "first 24 [s]"
for set in 12mp 24mp; do
    dir=$work/photos/$set
    rm -rf "$work/cache-off" "$work/cache-on"
    set -- $("$bench" --load="$dir" --exif=0 --cache="$work/cache-off" 2>/dev/null)
    row "loader, cold cache, preview off" $set "$3" "$2"
    set -- $("$bench" --load="$dir" --exif=1 --cache="$work/cache-on" 2>/dev/null)
    row "loader, cold cache, preview on" $set "$3" "$2"
    set -- $("$bench" --load="$dir" --exif=1 --cache="$work/cache-on" 2>/dev/null)
    row "loader, warm cache" $set "$3" "$2"
    first24 "$dir"
    if [ -n "$vips" ]; then
        mkdir -p "$work/out"
        all=$(timed "$vips" -s 92 "$dir"/*.jpg -o "$work/out/%s.jpg")
        f=$(timed "$vips" -s 92 "$work"/first24/*.jpg -o "$work/out/%s.jpg")
        row "vipsthumbnail -s 92" $set "$all" "$f"
        all=$(VIPS_CONCURRENCY=1 timed "$vips" -s 92 "$dir"/*.jpg -o "$work/out/%s.jpg")
        f=$(VIPS_CONCURRENCY=1 timed "$vips" -s 92 "$work"/first24/*.jpg -o "$work/out/%s.jpg")
        row "vipsthumbnail -s 92, 1 thread" $set "$all" "$f"
    else
        echo "(vipsthumbnail missing: apt-get install libvips-tools)"
    fi
    if [ -n "$mogrify" ]; then
        mkdir -p "$work/mog"
        all=$(timed "$mogrify" -path "$work/mog" -define jpeg:size=184x184 -thumbnail 92x92 "$dir"/*.jpg)
        f=$(timed "$mogrify" -path "$work/mog" -define jpeg:size=184x184 -thumbnail 92x92 "$work"/first24/*.jpg)
        row "mogrify -thumbnail 92x92" $set "$all" "$f"
    else
        echo "(mogrify missing: apt-get install imagemagick)"
    fi
done
