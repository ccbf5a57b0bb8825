#!/bin/bash
# A throw-away PostgreSQL server for the tests.
#
#   pgserver.sh start DIR [SQL-FILE...]
#   pgserver.sh stop DIR
#
# start: stops a server left running in DIR by an earlier run, removes DIR,
# makes a new cluster in DIR/data and starts it listening only on a Unix
# socket in DIR (no TCP). The superuser is "dx"; connections over the
# socket are trusted, but for the role "dxheslo", which must give its
# password ("dxheslo-test"; it exists to test the password prompt). The
# database "dxtest" is created and each SQL-FILE loaded into a database of
# its own named after the file ("serverplan.sql" into "serverplan"). A
# data file "<name>.data.sql" is loaded into the database of its name
# after the schemas (give it after the schema); a data file that is not
# there is reported and left out, so that the server still starts for the
# tests that need only the schemas. Each database loaded gets a twin
# "<name>_tpl" to make scratch databases from (see below).
# stop: stops the server in DIR when one runs there; nothing else to do
# otherwise (it never fails for a server that is not running).
#
# postgres refuses to run as root: run as root, the server runs as the
# system user "dxpg", which is created when missing.
set -e
verb="$1"
dir="$2"
if [ -z "$verb" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR [SQL-FILE...]" >&2
  exit 2
fi
shift 2
# The SQL files by absolute path (the server is started from the root).
sqlfiles=()
for sql in "$@"; do
  if [ ! -f "$sql" ] && [ "${sql%.data.sql}" != "$sql" ]; then
    echo "pgserver: data file $sql not there (build the sample unit); left out" >&2
    continue
  fi
  sqlfiles+=("$(cd "$(dirname "$sql")" && pwd)/$(basename "$sql")")
done

bindir="$(pg_config --bindir 2>/dev/null || true)"
if [ ! -x "$bindir/pg_ctl" ]; then
  bindir="$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)"
fi
if [ ! -x "$bindir/pg_ctl" ]; then
  echo "pgserver: pg_ctl not found (install postgresql)" >&2
  exit 1
fi

# Runs a command as the user who owns the server.
as_owner() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u dxpg -- "$@"
  else
    "$@"
  fi
}

stop_server() {
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  # A server whose process died leaves its pid file; pg_ctl answers that
  # no server runs and the files can go.
  if [ -f "$dir/data/postmaster.pid" ] \
      && as_owner "$bindir/pg_ctl" -D "$dir/data" status >/dev/null 2>&1; then
    echo "pgserver: the server in $dir does not stop" >&2
    return 1
  fi
  return 0
}

case "$verb" in
  stop)
    stop_server
    ;;
  start)
    stop_server
    rm -rf "$dir"
    mkdir -p "$dir"
    dir="$(cd "$dir" && pwd)"
    # A Unix socket's path holds at most 107 bytes ("/.s.PGSQL.5432" included).
    if [ "${#dir}" -gt 90 ]; then
      echo "pgserver: the folder $dir is too deep for the server's socket" >&2
      exit 1
    fi
    if [ "$(id -u)" = 0 ]; then
      id dxpg >/dev/null 2>&1 \
        || useradd --system --no-create-home --shell /usr/sbin/nologin dxpg 2>/dev/null \
        || id dxpg >/dev/null
      chown dxpg "$dir"
      # The server user must reach its folder through the parents.
      p="$dir"
      while [ "$p" != / ]; do
        p="$(dirname "$p")"
        if ! runuser -u dxpg -- test -x "$p"; then
          echo "pgserver: letting the server user traverse $p (o+x)"
          chmod o+x "$p"
        fi
      done
    fi
    # The server user may not be able to enter the current folder.
    cd /
    as_owner "$bindir/initdb" -D "$dir/data" -U dx --auth-local=trust --auth-host=reject \
      -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 \
      || { cat "$dir/initdb.log" >&2; exit 1; }
    cat >"$dir/data/pg_hba.conf" <<HBA
local all dxheslo scram-sha-256
local all all trust
HBA
    as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
      -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c max_connections=100" \
      start >/dev/null || { cat "$dir/server.log" >&2; exit 1; }
    psql=("$bindir/psql" -X -q -v ON_ERROR_STOP=1 -h "$dir" -U dx)
    "${psql[@]}" -d postgres -c "CREATE ROLE dxheslo LOGIN PASSWORD 'dxheslo-test'" \
      -c "CREATE DATABASE dxtest" -c "GRANT ALL ON DATABASE dxtest TO dxheslo"
    names=()
    for sql in "${sqlfiles[@]}"; do
      name="$(basename "$sql" .sql)"
      if [ "${name%.data}" != "$name" ]; then
        "${psql[@]}" -d "${name%.data}" -f "$sql"
        continue
      fi
      "${psql[@]}" -d postgres -c "CREATE DATABASE \"$name\""
      "${psql[@]}" -d "$name" -f "$sql"
      names+=("$name")
    done
    # Each database loaded gets an untouched twin "<name>_tpl" that nobody
    # connects to: a test that writes makes a database of its own from it
    # (CREATE DATABASE ... TEMPLATE <name>_tpl) and leaves the shared one
    # as it was for the tests that read.
    for name in "${names[@]}"; do
      "${psql[@]}" -d postgres -c "CREATE DATABASE \"${name}_tpl\" TEMPLATE \"$name\""
    done
    echo "pgserver: running on the socket in $dir"
    ;;
  *)
    echo "usage: $0 start|stop DIR [SQL-FILE...]" >&2
    exit 2
    ;;
esac
