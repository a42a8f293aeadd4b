#!/usr/bin/env bash
# Builds and runs the benchmarks. Arguments go to nothing; edit the sizes below if needed.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build/bench/bench_build_script 100 500 1000
build/bench/bench_apply 100:0 100:5 500:5
build/bench/bench_sync --floors 1000000 5000000
build/bench/bench_sync --async --floors 1000000 5000000
build/bench/bench_sync --server 5 1000000 5000000
build/bench/bench_sync --fleet 8 1000000
build/bench/bench_sync --server 5 --fleet 8 1000000
build/bench/bench_backup 100 500 --server 100:5
build/bench/bench_download 500
build/bench/bench_download_latency 20 20
QT_QPA_PLATFORM=offscreen build/bench/bench_window_download 500
QT_QPA_PLATFORM=offscreen build/bench/bench_window_compare 1200 300
build/bench/bench_fleet 200 5
