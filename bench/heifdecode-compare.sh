#!/bin/sh
# Times the HEIC reader against heif-convert on the same 12-megapixel
# photograph, in one run, beside the JPEG of the same photograph:
#   - full decoding: ours in-process; heif-convert as a whole process
#     writing raw YUV (.y4m, the least work beyond decoding it can be asked
#     for) and JPEG, with its start-up measured on a tiny HEIC;
#   - the 192-pixel preview (ours takes the embedded 320 x 240 thumbnail).
#
# Usage: bench/heifdecode-compare.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a Release build with bench_heifdecode (default build-rel)
#   RUNS       runs of heif-convert; the best counts (default 5)
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-rel}
runs=${2:-5}
bench=$build/bench/bench_heifdecode
[ -x "$bench" ] || { echo "no $bench (configure a build with LUMARBO_BENCH=ON)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A photograph-like picture: a fractal landscape of colour with fine noise,
# so that both codecs have real detail to code.
nice convert -size 1008x756 -seed 7 plasma:green-blue -resize 4032x3024! \
    -attenuate 0.15 +noise Gaussian -quality 92 "$work/photo.jpg"
# Quality 80 and a 320-pixel thumbnail, as phones write them.
nice heif-enc -q 80 -t 320 -o "$work/photo.heic" "$work/photo.jpg" >/dev/null
nice convert -size 16x16 xc:gray "$work/tiny.png"
nice heif-enc -q 80 -o "$work/tiny.heic" "$work/tiny.png" >/dev/null
echo "photograph 4032 x 3024: JPEG $(du -k "$work/photo.jpg" | cut -f1) KiB, HEIC $(du -k "$work/photo.heic" | cut -f1) KiB"

HEIFBENCH_HEIC=$work/photo.heic HEIFBENCH_JPEG=$work/photo.jpg nice "$bench" \
    --benchmark_format=json --benchmark_out="$work/ours.json" --benchmark_out_format=json >/dev/null

. "$here/best-ms.sh"

start=$(best_ms heif-convert "$work/tiny.heic" "$work/tiny.y4m")
y4m=$(best_ms heif-convert "$work/photo.heic" "$work/out.y4m")
jpg=$(best_ms heif-convert -q 90 "$work/photo.heic" "$work/out.jpg")

python3 - "$work/ours.json" "$start" "$y4m" "$jpg" <<'PY'
import json, sys
runs = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
def ms(name):
    b = runs[name]
    return b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
start, y4m, jpg = (float(v) for v in sys.argv[2:5])
heic, jpeg = ms("BM_HeicFullDecode"), ms("BM_JpegFullDecode")
heic_prev, jpeg_prev = ms("BM_HeicPreview192"), ms("BM_JpegPreview192")
print(f"full decode:  HEIC {heic:7.1f} ms   JPEG {jpeg:7.1f} ms")
print(f"preview 192:  HEIC {heic_prev:7.1f} ms   JPEG {jpeg_prev:7.1f} ms   "
      f"HEIC full / preview = {heic / heic_prev:.1f}x")
net = max(y4m - start, 1.0)
print(f"heif-convert: start-up {start:.0f} ms, to .y4m {y4m:.0f} ms (net {net:.0f} ms), to .jpg {jpg:.0f} ms")
print(f"ours / heif-convert .y4m: whole {heic / y4m:.2f}, net of start-up {heic / net:.2f}")
PY
