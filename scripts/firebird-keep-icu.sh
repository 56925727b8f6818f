#!/usr/bin/env bash
# Run once, as root, on the machine that runs the Firebird 3 server for Keta Lactora.
#
# Why: a Firebird 3 server unloads its engine about two minutes after the last user
# detaches, and with it ICU's collation library (libicui18n); ICU's common library stays
# loaded with its cache of collators, which then points into the unloaded code. The next
# use of a locale collation (our Turkish one) crashes the server and drops every user.
# Loading libicui18n with the server process keeps that code in place for its lifetime.
#
# With systemd: writes a drop-in for firebird3.0.service and restarts the service.
# Without systemd (containers, test machines): restarts fbguard with the library preloaded.
# --check only says whether the running server has it (exit 0) or not (exit 1).
set -euo pipefail

lib=$(ls /usr/lib/*/libicui18n.so.[0-9]* /usr/lib/libicui18n.so.[0-9]* 2>/dev/null | grep -E '\.so\.[0-9]+$' | head -1 || true)
if [ -z "$lib" ]; then
  echo "libicui18n bulunamadı (ICU kurulu değil)." >&2
  exit 2
fi

server_pid() { pgrep -x firebird | head -1 || true; }
has_preload() {
  local pid=$1
  [ -n "$pid" ] && tr '\0' '\n' </proc/"$pid"/environ 2>/dev/null | grep -q "^LD_PRELOAD=.*libicui18n"
}

if [ "${1:-}" = "--check" ]; then
  has_preload "$(server_pid)"
  exit $?
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Bu betik root olarak çalıştırılmalı." >&2
  exit 2
fi

if has_preload "$(server_pid)"; then
  exit 0
fi

if [ -d /run/systemd/system ] && systemctl cat firebird3.0.service >/dev/null 2>&1; then
  mkdir -p /etc/systemd/system/firebird3.0.service.d
  printf '[Service]\nEnvironment=LD_PRELOAD=%s\n' "$lib" >/etc/systemd/system/firebird3.0.service.d/keep-icu.conf
  systemctl daemon-reload
  systemctl restart firebird3.0.service
else
  pkill -x fbguard 2>/dev/null || true
  pkill -x firebird 2>/dev/null || true
  for _ in $(seq 1 50); do [ -z "$(server_pid)" ] && break; sleep 0.2; done
  mkdir -p /run/firebird3.0 && chown firebird:firebird /run/firebird3.0
  runuser -u firebird -- env LD_PRELOAD="$lib" /usr/sbin/fbguard -daemon -forever >/dev/null 2>&1
fi
for _ in $(seq 1 50); do has_preload "$(server_pid)" && exit 0; sleep 0.2; done
echo "Firebird sunucusu ICU kütüphanesiyle yeniden başlatılamadı." >&2
exit 1
