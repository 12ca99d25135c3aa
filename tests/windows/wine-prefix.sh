#!/bin/sh
# Makes the fresh Wine prefix that one test run shares, runs a program in it, or ends its server afterwards.
#   wine-prefix.sh create <wine loader> <prefix folder>
#   wine-prefix.sh stop   <wine loader> <prefix folder>
#   wine-prefix.sh run    <wine loader> <prefix folder> <program> [arguments]
#                         runs a program in the prefix, making the prefix first if there is none yet
#                         (the build lists the unit tests before any test run has made it)
set -eu
action=$1 loader=$2
WINEPREFIX=$3 WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
server="$(dirname "$loader")/wineserver"
shift 3

create() {
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # One server for the whole run instead of one per program start; it ends itself a minute after
    # its last client if the stop step never comes.
    "$server" -p60 </dev/null >/dev/null 2>&1
    # No Mono and no Gecko: the tests need neither, and asking for them only costs time.
    WINEDLLOVERRIDES="mscoree,mshtml=" "$loader" wineboot --init >/dev/null 2>&1
}

case $action in
create)
    create
    ;;
run)
    # Only a missing folder: within a test run the fixture has made it, and its server may not have
    # written the registry files yet.
    [ -d "$WINEPREFIX" ] || create
    LC_ALL=C.UTF-8 exec "$loader" "$@"
    ;;
stop)
    "$server" -k || true
    ;;
*)
    echo "usage: $0 create|stop|run <wine loader> <prefix folder> [program arguments]" >&2
    exit 2
    ;;
esac
