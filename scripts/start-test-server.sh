#!/usr/bin/env bash
# Starts the Firebird server on loopback when it is installed and not yet running, and
# prints the SYSDBA password that the machine's installation chose. Prints nothing and
# fails when there is no server to use.
set -u
[ -x /usr/sbin/fbguard ] || exit 1
port_open() { (echo > /dev/tcp/127.0.0.1/3050) 2>/dev/null; }
if ! port_open; then
  mkdir -p /run/firebird3.0 && chown firebird:firebird /run/firebird3.0 2>/dev/null
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u firebird -- /usr/sbin/fbguard -daemon -forever >/dev/null 2>&1
  else
    sudo -u firebird /usr/sbin/fbguard -daemon -forever >/dev/null 2>&1
  fi
  for _ in $(seq 1 50); do port_open && break; sleep 0.2; done
fi
port_open || exit 1
pw=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password 2>/dev/null)
[ -n "$pw" ] || exit 1
echo "$pw"
