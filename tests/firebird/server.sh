#!/usr/bin/env bash
# Starts and stops a private Firebird 3 server for the tests.
#
#   server.sh start   makes a fresh instance folder, sets a random SYSDBA password, starts the
#                     server on the first free port from 3051 and prints the lines to eval:
#                       export KV_TEST_FB_HOST=127.0.0.1/PORT KV_TEST_FB_USER=SYSDBA ...
#                     Everything else goes to stderr.
#   server.sh kill FOLDER / resume FOLDER
#                     stops the server of an instance and starts it again (same port, password
#                     and databases), for tests of a lost connection.
#   server.sh stop [FOLDER]
#                     stops the instance of FOLDER (default $KV_TEST_FB_INSTANCE) and removes it.
#
# Several test runs may share the machine: each start gets its own folder and port, and stop
# touches only the processes of its own folder.
set -euo pipefail

log() { echo "firebird test server: $*" >&2; }

port_busy() {
  # True when something listens on 127.0.0.1:$1.
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

# The ports are reserved in one folder of the machine, whatever a run's TMPDIR, so that every
# test run sees the reservations of the others: a server stopped for a lost-connection test keeps
# its port until it is started again, and no other run takes it meanwhile.
ports_dir() {
  local d=/tmp/kv-test-ports
  [[ -d "$d" && ! -L "$d" ]] || { mkdir -p "$d" && chmod 1777 "$d"; } 2>/dev/null || true
  [[ -d "$d" && ! -L "$d" ]] || { log "cannot use the folder of port reservations $d"; exit 1; }
  echo "$d"
}

# A port is taken when something listens on it or another live instance reserved it.
port_taken() {
  local reserved
  reserved="$(ports_dir)/firebird.$1"
  port_busy "$1" && return 0
  [[ -f "$reserved" && -d "$(cat "$reserved" 2>/dev/null)" ]]
}

# Reserves a free port for an instance; false when the reservation cannot be written (a stale one
# of another user).
reserve_port() {
  local reserved
  reserved="$(ports_dir)/firebird.$1"
  rm -f "$reserved" 2>/dev/null
  (echo "$2" >"$reserved") 2>/dev/null
}

# True when the one listening on the instance's port is the instance's own server.
own_listener() {
  local inst=$1 port p
  port=$(cat "$inst/port")
  command -v ss >/dev/null 2>&1 || return 0
  for p in $(ss -ltnpH "sport = :$port" 2>/dev/null | grep -o 'pid=[0-9]*' | cut -d= -f2); do
    grep -qszxF "FIREBIRD=$inst" "/proc/$p/environ" 2>/dev/null && return 0
  done
  return 1
}

# The server processes of an instance: the one it started, its session (the server may fork) and
# whatever listens on its port with FIREBIRD set to its folder.
instance_pids() {
  local inst=$1 pid port p
  pid=$(cat "$inst/server.pid" 2>/dev/null || true)
  if [[ -n "$pid" ]]; then
    echo "$pid"
    pgrep -s "$pid" 2>/dev/null || true
  fi
  port=$(cat "$inst/port" 2>/dev/null || true)
  if [[ -n "$port" ]] && command -v ss >/dev/null 2>&1; then
    for p in $(ss -ltnpH "sport = :$port" 2>/dev/null | grep -o 'pid=[0-9]*' | cut -d= -f2); do
      grep -qszxF "FIREBIRD=$inst" "/proc/$p/environ" 2>/dev/null && echo "$p"
    done
  fi
  return 0
}

start() {
  local libdir pluginsdir msgdir intldir securedir
  pluginsdir=$(fb_config --pluginsdir)
  msgdir=$(fb_config --msgdir)
  intldir=$(fb_config --intldir)
  securedir=$(fb_config --securedbdir)
  libdir=$(dirname "$pluginsdir")/lib

  local inst
  inst=$(mktemp -d "${TMPDIR:-/tmp}/kv-firebird.XXXXXXXX")
  chmod 755 "$inst"
  mkdir -p "$inst/lock" "$inst/tmp" "$inst/databases"
  chmod 777 "$inst/databases"
  ln -s "$libdir" "$inst/lib"
  ln -s "$pluginsdir" "$inst/plugins"
  ln -s "$msgdir/firebird.msg" "$inst/firebird.msg"
  # A copy, not a link: the character sets are looked up relative to the real folder.
  cp -rL "$intldir" "$inst/intl"
  cp -L "$(dirname "$pluginsdir")/plugins.conf" "$inst/plugins.conf" 2>/dev/null || : >"$inst/plugins.conf"
  cp "$securedir/security3.fdb" "$inst/security3.fdb"
  : >"$inst/databases.conf"

  local password
  password=$(head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)

  # The port is chosen and taken under one lock so that parallel starts never pick the same one.
  local ports
  ports=$(ports_dir)
  exec 9<"$ports"
  flock 9
  local port=3051
  while port_taken "$port" || ! reserve_port "$port" "$inst"; do
    port=$((port + 1))
    [[ $port -lt 3200 ]] || { log "no free port"; rm -rf "$inst"; exit 1; }
  done

  cat >"$inst/firebird.conf" <<CONF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $inst/security3.fdb
ServerMode = Super
WireCrypt = Enabled
AuthServer = Srp
UserManager = Srp
CONF

  export FIREBIRD="$inst" FIREBIRD_LOCK="$inst/lock" FIREBIRD_TMP="$inst/tmp"
  unset ISC_USER ISC_PASSWORD
  # The embedded engine sets the SYSDBA password in the copied security database.
  if ! "$(command -v isql-fb)" -q -user SYSDBA "$inst/security3.fdb" >>"$inst/setup.log" 2>&1 <<SQL
create or alter user SYSDBA password '$password' using plugin Srp;
commit;
quit;
SQL
  then
    log "could not set the SYSDBA password (see $inst/setup.log)"
    cat "$inst/setup.log" >&2
    rm -rf "$inst"
    exit 1
  fi

  echo "$port" >"$inst/port"
  if ! launch "$inst"; then
    flock -u 9
    stop_instance "$inst"
    exit 1
  fi
  flock -u 9
  log "started in $inst on port $port"
  echo "export KV_TEST_FB_HOST=127.0.0.1/$port"
  echo "export KV_TEST_FB_USER=SYSDBA"
  echo "export KV_TEST_FB_PASSWORD=$password"
  echo "export KV_TEST_FB_INSTANCE=$inst"
  echo "export KV_TEST_FB_DATABASES=$inst/databases"
}

# Starts the server of an instance folder and waits until it listens on its port. A port that
# another program took meanwhile is an error: the tests must never reach a server not their own.
launch() {
  local inst=$1 port i
  port=$(cat "$inst/port")
  if port_busy "$port" && ! own_listener "$inst"; then
    log "port $port is taken by another program"
    return 1
  fi
  FIREBIRD="$inst" FIREBIRD_LOCK="$inst/lock" FIREBIRD_TMP="$inst/tmp" \
    setsid "$(fb_config --sbindir)/firebird" >>"$inst/server.log" 2>&1 </dev/null 9>&- &
  echo $! >"$inst/server.pid"
  for i in $(seq 1 300); do
    if port_busy "$port"; then
      own_listener "$inst" && return 0
    fi
    if ! kill -0 "$(cat "$inst/server.pid")" 2>/dev/null; then
      log "the server exited (see $inst/server.log)"
      cat "$inst/server.log" "$inst/firebird.log" 2>/dev/null >&2 || true
      return 1
    fi
    sleep 0.1
  done
  log "the server does not listen on port $port"
  return 1
}

# Stops the processes of an instance and keeps its folder.
kill_instance() {
  local inst=$1 pids pid i alive
  pids=$(instance_pids "$inst" | sort -u)
  for pid in $pids; do kill -TERM "$pid" 2>/dev/null || true; done
  for i in $(seq 1 50); do
    alive=0
    for pid in $pids; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [[ $alive -eq 0 ]] && break
    sleep 0.1
  done
  for pid in $pids; do kill -KILL "$pid" 2>/dev/null || true; done
}

stop_instance() {
  local inst=$1 pids pid i
  [[ -n "$inst" && -d "$inst" && -f "$inst/firebird.conf" ]] || { log "no instance folder '$inst'"; return 1; }
  kill_instance "$inst"
  local port
  port=$(cat "$inst/port" 2>/dev/null || true)
  local reserved
  reserved="$(ports_dir)/firebird.$port"
  if [[ -n "$port" && "$(cat "$reserved" 2>/dev/null)" == "$inst" ]]; then
    rm -f "$reserved"
  fi
  rm -rf "$inst"
  log "stopped $inst"
}

case "${1:-}" in
  start) start ;;
  stop) stop_instance "${2:-${KV_TEST_FB_INSTANCE:-}}" ;;
  # For tests of a lost connection: stop the server of an instance, then start it again.
  kill) kill_instance "${2:?instance folder}" ;;
  resume) launch "${2:?instance folder}" ;;
  *) echo "usage: $0 start|stop [instance folder]" >&2; exit 2 ;;
esac
