#!/usr/bin/env bash
# Runs every benchmark program and prints its figures.
set -euo pipefail
BUILD_DIR=${1:-build/bench}
for b in "$BUILD_DIR"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" --benchmark_counters_tabular=true
done
