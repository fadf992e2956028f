#!/bin/sh
# Builds the benchmarks in a Release tree and runs them all; each program ends with
# a summary table of ratios measured side by side in the same run and its goal
# lines, and the run ends with one table of every ratio against its goal.
#
#   bench/run.sh [build-dir] [google-benchmark options...]
#
# The build directory defaults to build-bench beside this folder. Options after it
# go to every program, e.g. --benchmark_filter=sine to run only matching cases.
# The full run takes a few minutes on a 2-core machine; the 16M-point cases run 3
# iterations each.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-"$root/build-bench"}
[ $# -gt 0 ] && shift

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
programs="synthesis_bench modulation_bench convert_samples_bench lupex_paint_bench input_parsers_bench data_files_bench startup_bench program_bench computed_path_bench scpi_bench remote_bench"
cmake --build "$build" --target $programs

echo
echo "== Machine: $(uname -srm); $(nproc) CPUs;" \
    "$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1);" \
    "load average $(cut -d ' ' -f 1-3 /proc/loadavg) =="

goals=$(mktemp)
trap 'rm -f "$goals"' EXIT
status=0
for program in $programs; do
    echo
    echo "== $program =="
    { QT_QPA_PLATFORM=offscreen "$build/bench/$program" --benchmark_color=false "$@"
      echo "$program exit status $?"; } | tee "$goals.out"
    grep -q "^$program exit status 0\$" "$goals.out" || status=1
    sed -n 's/^goal: //p' "$goals.out" >>"$goals"
    rm -f "$goals.out"
done

echo
echo "== Every ratio to its anchor measured in the same run, against its goal =="
awk -F ' [|] ' '
    { rows[NR] = $0; figure[NR] = $1; ratio[NR] = $2; goal[NR] = $3; met[NR] = $4
      if (length($1) > width) width = length($1) }
    END {
        printf "%-*s  %8s  %9s  %s\n", width, "figure", "ratio", "goal", ""
        for (i = 1; i <= NR; i++)
            printf "%-*s  %8s  %9s  %s\n", width, figure[i], ratio[i], goal[i], met[i]
    }' "$goals"
exit $status
