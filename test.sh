#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the embedded half (with the
# calendar's hard days and the benchmarks' smoke runs), then the database tests a second
# time against a Firebird server on loopback when the machine has one. Both halves always
# run; the script fails when either failed.
set -euo pipefail
cd "$(dirname "$0")"
WITH_SERVER=1 ./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
cd build
failed=()
ctest --output-on-failure -LE server -j "$(nproc)" || failed+=("gömülü motor")
if pw=$(../scripts/start-test-server.sh); then
  dir=/tmp/lactora-server-tests
  mkdir -p "$dir" && chmod 1777 "$dir"
  echo "Veri tabanı testleri Firebird sunucusuna karşı yeniden çalışıyor..."
  # One program at a time: the soak test waits for the server to be left without users.
  LACTORA_TEST_SERVER_HOST=localhost LACTORA_TEST_SERVER_DIR="$dir" LACTORA_TEST_SERVER_PASSWORD="$pw" \
    ctest --output-on-failure -L server -j 1 --repeat until-pass:3 || failed+=("Firebird sunucusu")
else
  echo "Firebird sunucusu yok: veri tabanı testleri yalnız gömülü motorla çalıştı."
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "Başarısız testler: ${failed[*]}" >&2
  exit 1
fi
