#!/usr/bin/env bash
# Installs what is missing, builds, creates the demo installation in the build tree on
# the first run and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
prog="$PWD/build/bin"
data="$PWD/build/demo-data"
if [ ! -f "$prog/Ayarlar/Db_Ayar.ini" ]; then
  # The demo login: user DEMO, password demo.
  # A demo-data folder kept from an earlier build already holds the user: the tool says
  # so and fails, and the settings file it wrote is all that was missing.
  echo "demo" | "$prog/lactora-setup" --program-dir "$prog" --db-dir "$data" --user DEMO --demo ||
    [ -f "$prog/Ayarlar/Db_Ayar.ini" ]
fi
if [ -x "$prog/lactora" ]; then
  exec "$prog/lactora"
fi
echo "Demo kurulumu hazır: program dizini $prog, veri tabanları $data (kullanıcı DEMO, şifre demo)."
