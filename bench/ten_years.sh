#!/bin/sh
# The ten-year company's figures in one run: the company is made once in DIR (first run: a
# few minutes and about 10 GB), then every benchmark that measures a clerk's or a report's
# action runs on it, each against the raw client in the same run.
#   bench/ten_years.sh [DIR]        (after a build; BIN overrides build/bin)
set -e
BIN=${BIN:-build/bin}
DIR=${1:-bench-ten}
for b in tenyear_bench data_bench account_switch_bench movement_bench summary_bench insight_bench; do
    echo "== $b"
    QT_QPA_PLATFORM=offscreen "$BIN/$b" "$DIR" --ten-years
done
