#!/bin/sh
# Where a benchmark spends its time: records one benchmark program with
# call stacks and prints the functions with the largest share, counted
# with what they call and by themselves.
#   bench/profile.sh BUILD_DIR PROGRAM [BENCHMARK_FILTER] [LINES]
# e.g. bench/profile.sh build bench_mainview 'MainView_Full/zoom:1'
set -eu
build=$1
program=$2
filter=${3:-.}
lines=${4:-30}
data=$(mktemp /tmp/profile.XXXXXX)
trap 'rm -f "$data"' EXIT
perf record -q --call-graph dwarf,16384 -F 400 -o "$data" \
    "$build/bench/$program" --benchmark_filter="$filter" --benchmark_min_time=2 >/dev/null 2>&1
echo "== $program $filter: with callees"
perf report -i "$data" --children --sort sym -g none 2>/dev/null | grep -E '^ +[0-9]' | grep -v '0x0000' \
    | head -n "$lines" | cut -c1-160
echo "== $program $filter: by itself"
perf report -i "$data" --no-children --sort dso,sym -g none 2>/dev/null | grep -E '^ +[0-9]' \
    | head -n "$lines" | cut -c1-160
