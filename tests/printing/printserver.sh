#!/usr/bin/env bash
# A private print server for the tests: cupsd on a free loopback port with
# its configuration, spool and logs under DIR, and an IPP Everywhere printer
# (ippeveprinter) that keeps every document it receives, added as the queue
# "LumarboFoto" with "-m everywhere".
#   printserver.sh start DIR   writes DIR/env (CUPS_SERVER, PRINTER_SPOOL)
#                              or DIR/skip with the reason it cannot run
#   printserver.sh stop DIR    stops both daemons
set -u
cmd=$1
dir=$2

stop() {
  local pids=() f pid
  for f in "$dir"/cupsd.pid "$dir"/printer.pid "$dir"/bus.pid; do
    [ -f "$f" ] || continue
    pid=$(cat "$f")
    rm -f "$f"
    kill "$pid" 2>/dev/null && pids+=("$pid")
  done
  for _ in $(seq 30); do
    local alive=0
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ $alive = 0 ] && return 0
    sleep 0.1
  done
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null; done
  return 0
}

skip() {
  echo "$1" >"$dir/skip"
  echo "print server not started: $1"
  stop
  exit 0
}

# A port nobody listens on; two test suites may run at once.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || break
  done
  echo "$port"
}

wait_port() { # port
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

case "$cmd" in
  stop)
    stop
    exit 0
    ;;
  start) ;;
  *)
    echo "usage: printserver.sh start|stop DIR" >&2
    exit 2
    ;;
esac

stop
rm -rf "$dir"
mkdir -p "$dir"/{etc/ppd,etc/ssl,spool/tmp,cache,state/certs,log,printer}
[ "$(id -u)" -eq 0 ] || skip "cupsd needs root"
command -v cupsd >/dev/null || skip "cupsd is not installed (cups-daemon)"
command -v ippeveprinter >/dev/null || skip "ippeveprinter is not installed (cups-ipp-utils)"
command -v lpadmin >/dev/null || skip "lpadmin is not installed (cups-client)"
command -v dbus-daemon >/dev/null || skip "dbus-daemon is not installed"

start_daemons() {
  cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
ServerBin /usr/lib/cups
DataDir /usr/share/cups
SystemGroup root
FileDevice No
Sandboxing Relaxed
CONF
  cat >"$dir/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$cups_port
LogLevel debug
Browsing No
BrowseLocalProtocols none
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
CONF
  # Without the filter packages the server has no way from PDF to the PDF
  # that IPP Everywhere printers take; ours goes through unchanged, so the
  # printer receives exactly the document the program made.
  echo "application/pdf application/vnd.cups-pdf 66 -" >"$dir/etc/lumarbo.convs"
  chmod 755 "$dir" "$dir"/*

  cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" >"$dir/log/cupsd.out" 2>&1 &
  echo $! >"$dir/cupsd.pid"
  # ippeveprinter will not start without a message bus to look for the
  # service announcer on; a private one keeps the system's out of the test.
  rm -f "$dir/bus"
  dbus-daemon --session --address="unix:path=$dir/bus" --nofork --nopidfile >"$dir/log/bus.out" 2>&1 &
  echo $! >"$dir/bus.pid"
  for _ in $(seq 50); do [ -S "$dir/bus" ] && break; sleep 0.1; done
  DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/bus" ippeveprinter -p "$printer_port" -n localhost -r off -k -d "$dir/printer" \
    -a "$(dirname "$0")/fotodrucker.conf" \
    -l "Prüfstand" "Fototest" >"$dir/log/printer.out" 2>&1 &
  echo $! >"$dir/printer.pid"

  # Both must listen, and be the ones listening: another suite may have
  # taken a port between the choice and the start.
  wait_port "$cups_port" && wait_port "$printer_port" \
    && kill -0 "$(cat "$dir/cupsd.pid")" 2>/dev/null && kill -0 "$(cat "$dir/printer.pid")" 2>/dev/null
}

started=0
for _ in 1 2 3; do
  cups_port=$(free_port)
  printer_port=$(free_port)
  while [ "$printer_port" = "$cups_port" ]; do printer_port=$(free_port); done
  if start_daemons; then
    started=1
    break
  fi
  stop
done
[ $started = 1 ] || skip "the daemons did not start: $(tail -3 "$dir/log/error_log" "$dir/log/cupsd.out" "$dir/log/printer.out" 2>/dev/null)"

export CUPS_SERVER=127.0.0.1:$cups_port
ok=0
for _ in $(seq 20); do
  if lpadmin -p LumarboFoto -E -v "ipp://localhost:$printer_port/ipp/print" -m everywhere \
       -L "Prüfstand" -D "Fotodrucker zum Testen" >>"$dir/log/lpadmin.out" 2>&1; then
    ok=1
    break
  fi
  sleep 0.3
done
[ $ok = 1 ] || skip "lpadmin failed: $(tail -3 "$dir/log/lpadmin.out")"
lpadmin -d LumarboFoto >>"$dir/log/lpadmin.out" 2>&1
printf 'CUPS_SERVER=%s\nPRINTER_SPOOL=%s\n' "$CUPS_SERVER" "$dir/printer" >"$dir/env"
echo "print server on $CUPS_SERVER, printer on port $printer_port"
