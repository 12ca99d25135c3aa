#!/bin/sh
# Makes the fresh Wine prefix that one test run shares, or ends its server afterwards.
#   wine-prefix.sh create <wine loader> <prefix folder>
#   wine-prefix.sh stop   <wine loader> <prefix folder>
set -eu
action=$1 loader=$2
WINEPREFIX=$3 WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
server="$(dirname "$loader")/wineserver"

case $action in
create)
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # One server for the whole run instead of one per program start; it ends itself a minute after
    # its last client if the stop step never comes.
    "$server" -p60 </dev/null >/dev/null 2>&1
    # No Mono and no Gecko: the tests need neither, and asking for them only costs time.
    WINEDLLOVERRIDES="mscoree,mshtml=" "$loader" wineboot --init >/dev/null 2>&1
    ;;
stop)
    "$server" -k || true
    ;;
*)
    echo "usage: $0 create|stop <wine loader> <prefix folder>" >&2
    exit 2
    ;;
esac
