#!/usr/bin/env bash
# Starts the Firebird server on loopback when it is installed (restarting it when it runs
# without the ICU library kept loaded), and
# prints the SYSDBA password that the machine's installation chose. Prints nothing and
# fails when there is no server to use.
set -u
[ -x /usr/sbin/fbguard ] || exit 1
port_open() { (echo > /dev/tcp/127.0.0.1/3050) 2>/dev/null; }
# The server keeps ICU's collation library loaded for its lifetime (see firebird-keep-icu.sh);
# a server started without it is restarted with it.
if [ "$(id -u)" -eq 0 ]; then
  "$(dirname "$0")/firebird-keep-icu.sh" >&2 || exit 1
else
  sudo "$(dirname "$0")/firebird-keep-icu.sh" >&2 || exit 1
fi
# The guardian writes an abnormal end into this log; tests run as root may have made it.
chown firebird:firebird /var/log/firebird/firebird3.0.log 2>/dev/null || sudo chown firebird:firebird /var/log/firebird/firebird3.0.log 2>/dev/null
for _ in $(seq 1 50); do port_open && break; sleep 0.2; done
port_open || exit 1
pw=$(sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password 2>/dev/null)
[ -n "$pw" ] || exit 1
echo "$pw"
