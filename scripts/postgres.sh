# shellcheck shell=bash
# Starts a scratch PostgreSQL server on loopback with an ODBC data source for
# the database tests, and stops it when the sourcing shell exits.
#
# Usage (sourced): source scripts/postgres.sh <scratch-dir>
#
# Exports ODBCINI, ODBCSYSINI, WEXO_TEST_PG_DSN, WEXO_TEST_PG_USER and
# WEXO_TEST_PG_PASSWORD. The role, password and database come from
# WEXO_PG_USER, WEXO_PG_PASSWORD and WEXO_PG_DATABASE (defaults below). That
# login may create roles. For the set-up where the login that owns the
# tables may not, it also exports a second database with a data source of
# its own, owned by a login that may not create roles
# (WEXO_TEST_PG_OWNER_DSN, WEXO_TEST_PG_OWNER_USER,
# WEXO_TEST_PG_OWNER_PASSWORD), a role administrator that may create roles
# and owns nothing (WEXO_TEST_PG_ROLEADMIN_USER, _PASSWORD) and the server's
# superuser (WEXO_TEST_PG_SUPERUSER, _PASSWORD). When
# the server cannot start, it says why and exports nothing: the tests then
# run on SQLite only and report PostgreSQL as skipped.
# Run as root, the server runs as the "postgres" system user.

wexo_pg_dsn=WexoTestPG
wexo_pg_owner_dsn=WexoTestPGOwner
wexo_pg_odbc_driver=/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so

wexo_pg_as_owner() {
  if [ "$(id -u)" = 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

wexo_pg_free_port() {
  local port
  for port in $(seq 55432 55531); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

wexo_pg_stop() {
  if [ -n "${wexo_pg_data:-}" ] && [ -f "$wexo_pg_data/postmaster.pid" ]; then
    wexo_pg_as_owner "$wexo_pg_bin/pg_ctl" -D "$wexo_pg_data" -m fast -w stop >/dev/null 2>&1 || true
  fi
}

wexo_pg_start() {
  local scratch
  scratch=$(realpath -m "$1")
  local user=${WEXO_PG_USER:-wexo_test}
  local password=${WEXO_PG_PASSWORD:-wexo-test-password}
  local database=${WEXO_PG_DATABASE:-wexo_test}
  local admin=wexo_admin port

  wexo_pg_bin=$(find /usr/lib/postgresql -maxdepth 2 -name bin -type d 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$wexo_pg_bin" ] || [ ! -x "$wexo_pg_bin/initdb" ]; then
    echo "postgres.sh: no PostgreSQL server installed; database tests run on SQLite only"
    return 1
  fi
  if [ ! -f "$wexo_pg_odbc_driver" ]; then
    echo "postgres.sh: no PostgreSQL ODBC driver at $wexo_pg_odbc_driver; database tests run on SQLite only"
    return 1
  fi
  if [ "$(id -u)" = 0 ] && ! id postgres >/dev/null 2>&1; then
    echo "postgres.sh: no postgres system user to run the server; database tests run on SQLite only"
    return 1
  fi
  if ! port=$(wexo_pg_free_port); then
    echo "postgres.sh: no free port on 127.0.0.1; database tests run on SQLite only"
    return 1
  fi

  rm -rf "$scratch"
  # The server runs as the postgres user, who must be able to reach the
  # folder; a clone under a private home folder cannot be reached.
  if [ "$(id -u)" = 0 ]; then
    mkdir -p "$scratch" 2>/dev/null || true
    if ! runuser -u postgres -- test -x "$(dirname "$scratch")"; then
      scratch=$(mktemp -d /tmp/wexo-pg.XXXXXX)
    fi
  fi
  if ! mkdir -p "$scratch/odbc" "$scratch/socket"; then
    echo "postgres.sh: cannot make $scratch; database tests run on SQLite only"
    return 1
  fi
  wexo_pg_data=$scratch/data
  # Only the initial superuser's password goes through a file, removed after
  # initdb (local socket logins are trusted; the tests that act as the
  # server's superuser log in over TCP with it).
  local admin_password owner_password roles_password
  admin_password=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
  owner_password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  roles_password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  printf '%s\n' "$admin_password" >"$scratch/admin.pw"
  if [ "$(id -u)" = 0 ]; then
    chown -R postgres "$scratch"
  fi
  chmod 700 "$scratch"

  if ! wexo_pg_as_owner "$wexo_pg_bin/initdb" -D "$wexo_pg_data" --username="$admin" \
      --pwfile="$scratch/admin.pw" --auth-local=trust --auth-host=scram-sha-256 \
      --locale=C --encoding=UTF8 >"$scratch/initdb.log" 2>&1; then
    echo "postgres.sh: initdb failed (see $scratch/initdb.log); database tests run on SQLite only"
    tail -n 5 "$scratch/initdb.log" || true
    return 1
  fi
  rm -f "$scratch/admin.pw"
  if ! wexo_pg_as_owner "$wexo_pg_bin/pg_ctl" -D "$wexo_pg_data" -l "$scratch/server.log" -w \
      -o "-c listen_addresses=127.0.0.1 -p $port -k $scratch/socket -c fsync=off" \
      start >/dev/null 2>&1; then
    echo "postgres.sh: the server did not start (see $scratch/server.log); database tests run on SQLite only"
    tail -n 5 "$scratch/server.log" || true
    return 1
  fi
  local previous
  previous=$(trap -p EXIT | sed -E "s/^trap -- '(.*)' EXIT\$/\\1/")
  # shellcheck disable=SC2064
  trap "wexo_pg_stop; ${previous}" EXIT

  # Through standard input, so that the password shows in no process list.
  # The test login makes databases as an administrator would, with the
  # roles their template statements run under: it may create roles.
  if ! wexo_pg_as_owner "$wexo_pg_bin/psql" -h "$scratch/socket" -p "$port" -U "$admin" \
      -d postgres -v ON_ERROR_STOP=1 -q >"$scratch/setup.log" 2>&1 <<SQL; then
CREATE ROLE "$user" LOGIN CREATEROLE PASSWORD '${password//\'/\'\'}';
CREATE DATABASE "$database" OWNER "$user";
CREATE ROLE "${user}_owner" LOGIN PASSWORD '$owner_password';
CREATE DATABASE "${database}_owned" OWNER "${user}_owner";
CREATE ROLE "${user}_roles" LOGIN CREATEROLE PASSWORD '$roles_password';
SQL
    echo "postgres.sh: cannot create the test role and database (see $scratch/setup.log); database tests run on SQLite only"
    wexo_pg_stop
    return 1
  fi

  cat >"$scratch/odbc/odbcinst.ini" <<INI
[PostgreSQL Unicode]
Description=PostgreSQL ODBC driver (Unicode)
Driver=$wexo_pg_odbc_driver
INI
  cat >"$scratch/odbc/odbc.ini" <<INI
[$wexo_pg_dsn]
Description=Scratch PostgreSQL server of the tests
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=$database

[$wexo_pg_owner_dsn]
Description=Scratch PostgreSQL database owned by a login that may not create roles
Driver=PostgreSQL Unicode
Servername=127.0.0.1
Port=$port
Database=${database}_owned
INI
  chmod -R a+rX "$scratch/odbc"
  export ODBCSYSINI=$scratch/odbc
  export ODBCINI=$scratch/odbc/odbc.ini
  export WEXO_TEST_PG_DSN=$wexo_pg_dsn
  export WEXO_TEST_PG_USER=$user
  export WEXO_TEST_PG_PASSWORD=$password
  export WEXO_TEST_PG_OWNER_DSN=$wexo_pg_owner_dsn
  export WEXO_TEST_PG_OWNER_USER=${user}_owner
  export WEXO_TEST_PG_OWNER_PASSWORD=$owner_password
  export WEXO_TEST_PG_ROLEADMIN_USER=${user}_roles
  export WEXO_TEST_PG_ROLEADMIN_PASSWORD=$roles_password
  export WEXO_TEST_PG_SUPERUSER=$admin
  export WEXO_TEST_PG_SUPERUSER_PASSWORD=$admin_password
  echo "postgres.sh: PostgreSQL $("$wexo_pg_bin/postgres" --version | awk '{print $3}') on 127.0.0.1:$port, data source $wexo_pg_dsn"
  return 0
}

wexo_pg_start "${1:?usage: source scripts/postgres.sh <scratch-dir>}" || true
