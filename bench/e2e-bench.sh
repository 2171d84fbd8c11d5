#!/usr/bin/env bash
# The end-to-end benchmark in one run: builds the release server and
# bench_e2e, describes the machine, and prints the median of each figure with
# its floor beside it (the counters "floor" and "xFloor"; see bench_e2e.cpp).
#
#   bash bench/e2e-bench.sh                  # 5 repetitions
#   OMBRIX_BENCH_REPETITIONS=1 bash bench/e2e-bench.sh --benchmark_filter=Ping
#
# Extra arguments go to the benchmark program.
set -euo pipefail
cd "$(dirname "$0")/.."

repetitions="${OMBRIX_BENCH_REPETITIONS:-5}"

cmake --preset release >&2
cmake --build --preset release -j4 --target ombrix-mcp bench_e2e >&2

if [[ "$(uname -s)" == Darwin ]]; then
  processor="$(sysctl -n machdep.cpu.brand_string)"
  memory="$(sysctl -n hw.memsize | awk '{printf "%.0f GB", $1 / 1073741824}')"
  load="$(sysctl -n vm.loadavg | tr -d '{}' | awk '{print $1, $2, $3}')"
else
  processor="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
  memory="$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo)"
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
fi
echo "machine: $(getconf _NPROCESSORS_ONLN) cores, $processor, $memory memory, load average $load"
echo "server: build/release/ombrix-mcp; host answers from bench/SyntheticTrees.h (seed 42)"
echo

# With repetitions, the medians only (with the table's header); the context
# Google Benchmark prints goes to standard error.
rows='BM_'
if (( repetitions > 1 )); then rows='.*_median '; fi
./build/release/bench/bench_e2e --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true "$@" |
  grep -E "^(Benchmark|-{10,}|${rows})"
