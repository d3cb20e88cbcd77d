#!/usr/bin/env bash
# Starts and stops a private PostgreSQL server for the tests of the ODBC back end.
#
#   server.sh start   makes a fresh cluster (initdb) in a new temporary folder, starts it on the
#                     first free port from 5433, listening on 127.0.0.1 only, with a random
#                     password for its user set over the cluster's private socket (the password
#                     is in no file), and prints the lines to eval:
#                       export KV_TEST_PG_HOST=127.0.0.1 KV_TEST_PG_PORT=PORT KV_TEST_PG_USER=kvtest ...
#                     Everything else goes to stderr.
#   server.sh kill FOLDER / resume FOLDER
#                     stops the server of an instance at once and starts it again (same port,
#                     password and databases), for tests of a lost connection.
#   server.sh stop [FOLDER]
#                     stops the instance of FOLDER (default $KV_TEST_PG_INSTANCE) and removes it.
#
# PostgreSQL does not run as root: under root the server runs as the "postgres" user that the
# Debian package creates. Several test runs may share the machine: each start gets its own
# folder and port, and stop touches only its own cluster.
set -euo pipefail

log() { echo "postgresql test server: $*" >&2; }

bindir() {
  local d
  for d in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
    [[ -x "$d/initdb" && -x "$d/pg_ctl" ]] && { echo "$d"; return 0; }
  done
  return 1
}

# Runs a server program as the user that owns the cluster.
as_owner() {
  if [[ $(id -u) -eq 0 ]]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

port_busy() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The ports are reserved in one folder of the machine, whatever a run's TMPDIR, so that every
# test run sees the reservations of the others: a server stopped for a lost-connection test keeps
# its port until it is started again, and no other run takes it meanwhile.
ports_dir() {
  local d=/tmp/kv-test-ports
  [[ -d "$d" && ! -L "$d" ]] || { mkdir -p "$d" && chmod 1777 "$d"; } 2>/dev/null || true
  [[ -d "$d" && ! -L "$d" ]] || { log "cannot use the folder of port reservations $d"; exit 1; }
  echo "$d"
}

port_taken() {
  local reserved
  reserved="$(ports_dir)/postgresql.$1"
  port_busy "$1" && return 0
  [[ -f "$reserved" && -d "$(cat "$reserved" 2>/dev/null)" ]]
}

# Reserves a free port for an instance; false when the reservation cannot be written (a stale one
# of another user).
reserve_port() {
  local reserved
  reserved="$(ports_dir)/postgresql.$1"
  rm -f "$reserved" 2>/dev/null
  (echo "$2" >"$reserved") 2>/dev/null
}

start() {
  local bin inst password port
  bin=$(bindir) || { log "PostgreSQL server programs are not installed (package postgresql)"; exit 1; }
  if [[ $(id -u) -eq 0 ]] && ! id postgres >/dev/null 2>&1; then
    log "running as root needs the postgres user"
    exit 1
  fi
  inst=$(mktemp -d "${TMPDIR:-/tmp}/kv-postgresql.XXXXXXXX")
  chmod 755 "$inst"
  [[ $(id -u) -eq 0 ]] && chown postgres "$inst"
  echo "$bin" >"$inst/bindir"

  # Local socket connections need no password (the socket lies in the instance folder only);
  # TCP connections need the password.
  if ! as_owner "$bin/initdb" -D "$inst/data" -U kvtest -E UTF8 --locale=C.UTF-8 --no-sync \
      --auth-local=trust --auth-host=scram-sha-256 >"$inst/initdb.log" 2>&1; then
    log "initdb failed"
    cat "$inst/initdb.log" >&2
    rm -rf "$inst"
    exit 1
  fi

  local ports
  ports=$(ports_dir)
  exec 9<"$ports"
  flock 9
  port=5433
  while port_taken "$port" || ! reserve_port "$port" "$inst"; do
    port=$((port + 1))
    [[ $port -lt 5600 ]] || { log "no free port"; rm -rf "$inst"; exit 1; }
  done
  cat >>"$inst/data/postgresql.conf" <<CONF
listen_addresses = '127.0.0.1'
port = $port
unix_socket_directories = '$inst'
# A test server never outlives the machine: no fsync, but every commit reaches the WAL (a
# server stopped at once keeps what was committed).
fsync = off
synchronous_commit = on
full_page_writes = off
max_connections = 60
shared_buffers = 16MB
CONF
  echo "$port" >"$inst/port"
  if ! launch "$inst"; then
    flock -u 9
    stop_instance "$inst" || true
    exit 1
  fi
  flock -u 9

  password=$(head -c 48 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
  # Over the private socket, through a pipe from a shell builtin: the password is in no file and
  # on no command line.
  if ! printf "ALTER USER kvtest PASSWORD '%s';\n" "$password" |
      as_owner "$bin/psql" -q -h "$inst" -p "$port" -U kvtest -d postgres -v ON_ERROR_STOP=1 >>"$inst/setup.log" 2>&1
  then
    log "could not set the password (see $inst/setup.log)"
    stop_instance "$inst" || true
    exit 1
  fi
  log "started in $inst on port $port"
  echo "export KV_TEST_PG_HOST=127.0.0.1"
  echo "export KV_TEST_PG_PORT=$port"
  echo "export KV_TEST_PG_USER=kvtest"
  echo "export KV_TEST_PG_PASSWORD=$password"
  echo "export KV_TEST_PG_INSTANCE=$inst"
}

launch() {
  local inst=$1 bin
  bin=$(cat "$inst/bindir")
  if ! as_owner "$bin/pg_ctl" -D "$inst/data" -l "$inst/server.log" -w -t 60 start >/dev/null 2>&1 </dev/null 9>&-; then
    log "the server did not start (see $inst/server.log)"
    cat "$inst/server.log" >&2 2>/dev/null || true
    return 1
  fi
}

kill_instance() {
  local inst=$1 bin
  bin=$(cat "$inst/bindir")
  as_owner "$bin/pg_ctl" -D "$inst/data" -m immediate -w stop >/dev/null 2>&1 || true
}

stop_instance() {
  local inst=$1 port
  [[ -n "$inst" && -d "$inst" && -f "$inst/bindir" ]] || { log "no instance folder '$inst'"; return 1; }
  local bin
  bin=$(cat "$inst/bindir")
  as_owner "$bin/pg_ctl" -D "$inst/data" -m fast -w stop >/dev/null 2>&1 || kill_instance "$inst"
  port=$(cat "$inst/port" 2>/dev/null || true)
  local reserved
  reserved="$(ports_dir)/postgresql.$port"
  if [[ -n "$port" && "$(cat "$reserved" 2>/dev/null)" == "$inst" ]]; then
    rm -f "$reserved"
  fi
  rm -rf "$inst"
  log "stopped $inst"
}

case "${1:-}" in
  start) start ;;
  stop) stop_instance "${2:-${KV_TEST_PG_INSTANCE:-}}" ;;
  kill) kill_instance "${2:?instance folder}" ;;
  resume) launch "${2:?instance folder}" ;;
  *) echo "usage: $0 start|stop|kill|resume [instance folder]" >&2; exit 2 ;;
esac
