#!/usr/bin/env bash
# The end-to-end benchmark in one run: builds the release server and
# bench_e2e, describes the machine, and prints for each figure the median and
# the smallest and largest of the repetitions, with its floor beside it: the
# server's own CPU time against the floor's ("serverCpu", "floorCpu",
# "xFloorCpu"), and the wall time against the floor's ("Time", "floorWall",
# "xFloorWall"); see bench_e2e.cpp.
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
else
  processor="$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
  memory="$(awk '/MemTotal/ {printf "%.0f GB", $2 / 1048576}' /proc/meminfo)"
fi
loadAverage() {
  if [[ "$(uname -s)" == Darwin ]]; then
    sysctl -n vm.loadavg | tr -d '{}' | awk '{print $1, $2, $3}'
  else
    cut -d' ' -f1-3 /proc/loadavg
  fi
}
echo "machine: $(getconf _NPROCESSORS_ONLN) cores, $processor, $memory memory, load average $(loadAverage)"
echo "server: build/release/ombrix-mcp; host answers from bench/SyntheticTrees.h (seed 42)"
echo "Time: wall time of the exchange; CPU: this process's thread (client, floors), not the server's;"
echo "serverCpu: the server process's own CPU time, every thread; floorCpu / floorWall: the floor's"
echo

# The one-minute load average every 5 seconds while the benchmark runs: on a
# shared machine even CPU times grow with the load (caches and memory are
# shared too), so each run is reported with its range.
loads="$(mktemp)"
while true; do loadAverage | cut -d' ' -f1 >>"$loads"; sleep 5; done &
sampler=$!
# Also when the benchmark fails: the sampler must not outlive the script.
trap 'kill "$sampler" 2>/dev/null; rm -f "$loads"' EXIT

# With repetitions, the median, smallest and largest only (with the table's
# header); the context Google Benchmark prints goes to standard error.
rows='BM_'
if (( repetitions > 1 )); then rows='.*_(median|min|max) '; fi
./build/release/bench/bench_e2e --benchmark_repetitions="$repetitions" \
  --benchmark_report_aggregates_only=true "$@" |
  grep -E "^(Benchmark|-{10,}|${rows})"
echo
echo "load average at the end: $(loadAverage); one-minute average while running:" \
  "$(sort -g "$loads" | sed -n '1p;$p' | paste -sd- -)"
