# A private JACK server for a host driver (sourced): jackd on the dummy driver under a name of
# its own, so nothing of the user's audio is touched; stopped by jack_stop.

jack_pid=

# jack_start LOG [RATE]: starts the server (48000 Hz by default), exports JACK_DEFAULT_SERVER,
# waits until it takes clients.
jack_start() {
  export JACK_DEFAULT_SERVER=larkvane-host-$$
  jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r "${2:-48000}" -p 1024 >"$1" 2>&1 &
  jack_pid=$!
  local _
  for _ in $(seq 1 100); do
    jack_lsp >/dev/null 2>&1 && return 0
    kill -0 "$jack_pid" 2>/dev/null || break
    sleep 0.1
  done
  jack_stop
  return 1
}

jack_stop() {
  [ -n "$jack_pid" ] || return 0
  kill "$jack_pid" 2>/dev/null
  wait "$jack_pid" 2>/dev/null
  jack_pid=
}

# jack_host_scratch NAME: a scratch folder in $tmp for a host driver on this server and Xvfb, and
# an EXIT trap that ends the host ($host, once started), the server and Xvfb, and removes the
# folder (LARKVANE_KEEP=1 keeps it).
jack_host_scratch() {
  tmp=$(mktemp -d "/tmp/larkvane-$1.XXXXXX")
  host=
  trap jack_host_finish EXIT
}

jack_host_finish() {
  [ -n "$host" ] && kill "$host" 2>/dev/null && wait "$host" 2>/dev/null
  jack_stop
  xvfb_stop
  if [ "${LARKVANE_KEEP:-0}" = 1 ]; then echo "kept $tmp" >&2; else rm -rf "$tmp"; fi
}
