#!/usr/bin/env bash
# `make run`: the local game server on loopback for as long as the game runs, then the game on it.
#   scripts/run-game.sh BUILD_DIR SERVER_PORT HOST_TYPE [game arguments...]
# One run at a time per server data folder (BUILD_DIR/server-data, or KV_RUN_DATA_DIR): a second
# start while one runs refuses and touches nothing of the first (its server, its log, its data).
# The server's log is server.log in that folder.
# Once the server's ready line is there the game downloads its hosts file (HOST_TYPE) from the
# folder the line names, logs in to the host it lists and trusts the CA certificate the server
# wrote for its downloads.
set -u
build=$1 port=$2 hostType=$3
shift 3
data="${KV_RUN_DATA_DIR:-$build/server-data}"
mkdir -p "$data" || exit 1
exec 9>>"$data/run.lock"
if ! flock -n 9; then
  echo "make run: the game is already running on $data (close it first)" >&2
  exit 1
fi
log="$data/server.log"
rm -f "$log"
# The ad-ticket mask the game and the server share: KV_AD_TICKET_MASK, else a new one for this run.
mask=${KV_AD_TICKET_MASK:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}
# The key the local store signs its receipts with and the server checks them by: the file
# KV_STORE_RECEIPT_KEY_FILE, else a new key for this run in the data folder, readable by this user only.
keyFile=${KV_STORE_RECEIPT_KEY_FILE:-$data/store-receipt.key}
if [ -z "${KV_STORE_RECEIPT_KEY_FILE:-}" ]; then
  (umask 077 && od -An -N32 -tx1 /dev/urandom | tr -d ' \n' >"$keyFile") || exit 1
fi
"$build/server/kv_server" --data-dir "$data" --tcp-port "$port" --udp-port "$port" --ad-ticket-mask "$mask" \
  --store-receipt-key-file "$keyFile" 2>"$log" 9>&- &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null' EXIT
for _ in $(seq 100); do
  grep -q 'event=ready' "$log" && break
  kill -0 $pid 2>/dev/null || break
  sleep 0.1
done
ca=$(sed -n 's/.*event=ready.* ca="\{0,1\}\([^" ]*\).*/\1/p' "$log")
hosts=$(sed -n 's/.*event=ready.* hosts="\{0,1\}\([^" ]*\/\)[^/" ]*.*/\1/p' "$log")
if [ -z "$ca" ] || [ -z "$hosts" ]; then
  echo "kv_server did not start (see $log)" >&2
  exit 1
fi
# With the developer switch the local server is the developers' content host too (tyre presets).
devContent=()
for a in "$@"; do
  [ "$a" = "--dev-gui" ] && devContent=(--dev-content "$hosts")
done
"$build/game/korvessa" --realtime --hosts "$hosts" --host-type "$hostType" --ca "$ca" --ad-ticket-mask "$mask" \
  --store-receipt-key-file "$keyFile" "${devContent[@]}" "$@" 9>&-
