#!/bin/sh
# The ten-year company's figures in one run: the company is made once in DIR (first run: a
# few minutes and about 10 GB), then every benchmark that measures a clerk's or a report's
# action runs on it, each against the raw client in the same run.
#   bench/ten_years.sh [DIR]        (after a build; BIN overrides build/bin)
set -e
BIN=${BIN:-build/bin}
DIR=${1:-bench-ten}
QT_QPA_PLATFORM=offscreen "$BIN/tenyear_bench" "$DIR" --ten-years
# Embedded, then through the server on loopback, then through a 50 ms line to it. The server
# runs need the test server: LACTORA_TEST_SERVER_PASSWORD (as ./test.sh starts it).
for how in "" "--server" "--line 50"; do
    for b in data_bench account_switch_bench movement_bench summary_bench insight_bench hour_bench; do
        echo "== $b $how"
        # shellcheck disable=SC2086
        QT_QPA_PLATFORM=offscreen "$BIN/$b" "$DIR" --ten-years $how
    done
done
# The clerk's round trips and times through the relay at 0, 20 and 50 ms.
echo "== line_bench"
QT_QPA_PLATFORM=offscreen LACTORA_TEST_SERVER_HOST=localhost \
    LACTORA_TEST_SERVER_DIR=${LACTORA_TEST_SERVER_DIR:-/tmp/lactora-server-tests} \
    "$BIN/line_bench" "$DIR" --ten-years
