#!/usr/bin/env bash
# The guide's batch over several machines, really over ssh: two ssh servers of our own on
# loopback addresses (127.0.0.2 and 127.0.0.3, free ports), each with its own home folder as a
# machine of its own would have, a host key and a user key made for the run in a temporary
# folder. GNU parallel renders a folder across both with --transferfile, --return and
# --cleanup; every output must equal the local render bit for bit, and nothing may stay behind
# in either home. Nothing leaves the machine; the servers are stopped and the folder removed
# however the stage ends.
set -euo pipefail
export LC_ALL=C
cd "${ROOT:-.}"
root=$PWD
. scripts/ci/common.bash
started=$(date +%s)

sshd=/usr/sbin/sshd
for tool in "$sshd" ssh ssh-keygen parallel rsync; do
  command -v "$tool" >/dev/null || { echo "error: $tool missing (scripts/install-deps)" >&2; exit 1; }
done

build_preset release --target larkvane larkvane-render >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/larkvane-ssh.XXXXXX")
server_pids=()
made_privsep=0
cleanup() {
  local pid
  for pid in "${server_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ "$made_privsep" = 0 ] || rmdir /run/sshd 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
# Stopped from outside, the stage still stops its servers.
trap 'exit 130' INT
trap 'exit 143' TERM

# sshd started as root needs its privilege-separation folder; a fresh container has none.
if [ "$(id -u)" -eq 0 ] && [ ! -d /run/sshd ]; then
  mkdir -m 755 /run/sshd
  made_privsep=1
fi

mkdir -p "$work/bin" "$work/takes" "$work/single"
ln -s "$PWD/build/larkvane-render" "$work/bin/larkvane-render"
ln -s "$PWD/build/larkvane.so" "$work/bin/larkvane.so"
ssh-keygen -q -t ed25519 -N '' -C larkvane-ci-host -f "$work/host_key"
ssh-keygen -q -t ed25519 -N '' -C larkvane-ci-user -f "$work/user_key"
cp "$work/user_key.pub" "$work/authorized_keys"

# A port nobody listens on yet at `address`: a connection to it is refused.
free_port() {
  local address=$1 port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 40000))
    (exec 3<>"/dev/tcp/$address/$port") 2>/dev/null || { echo "$port"; return; }
  done
  echo "error: no free port found" >&2
  return 1
}

# One "machine": an sshd on 127.0.0.N whose sessions start in their own home folder, with the
# renderer on the PATH, as an installed machine has it.
start_server() {
  local name=$1 address=$2 port home=$work/home-$1
  port=$(free_port "$address")
  mkdir -p "$home"
  cat >"$work/sshd-$name.conf" <<EOF
ListenAddress $address:$port
HostKey $work/host_key
PidFile $work/sshd-$name.pid
AuthorizedKeysFile $work/authorized_keys
AuthenticationMethods publickey
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
AllowTcpForwarding no
X11Forwarding no
PermitUserEnvironment no
MaxStartups 64:30:128
MaxSessions 64
ForceCommand cd $home && HOME=$home PATH=$work/bin:/usr/bin:/bin exec /bin/sh -c "\$SSH_ORIGINAL_COMMAND"
EOF
  "$sshd" -D -e -f "$work/sshd-$name.conf" 2>"$work/sshd-$name.log" &
  server_pids+=($!)
  cat >>"$work/ssh_config" <<EOF
Host $name
  HostName $address
  Port $port
  User $(id -un)
  IdentityFile $work/user_key
  IdentitiesOnly yes
  UserKnownHostsFile $work/known_hosts
  StrictHostKeyChecking yes
  BatchMode yes
  ConnectTimeout 10
EOF
  echo "[$address]:$port $(cat "$work/host_key.pub")" >>"$work/known_hosts"
  # Up when it answers.
  for _ in $(seq 100); do
    ssh -F "$work/ssh_config" "$name" true 2>/dev/null && return
    kill -0 "${server_pids[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  echo "FAIL: the ssh server $name did not start:"; sed 's/^/  /' "$work/sshd-$name.log"
  exit 1
}
start_server alpha 127.0.0.2
start_server beta 127.0.0.3

export PATH=$work/bin:$PATH
# GNU parallel keeps its notes under $HOME and reaches the machines through $PARALLEL_SSH.
export HOME=$work/local-home
export PARALLEL_SSH="ssh -F $work/ssh_config"
mkdir -p "$HOME"
cd "$work"
"$root/tests/tools/make-takes.sh"

# The control: without --cleanup the transferred take and its render stay in alpha's home, so
# the check for files left behind below looks where the transfers go.
parallel --will-cite --sshlogin 1/alpha --transferfile {} --return {.}-larkvane.wav \
  larkvane-render --quiet {} ::: takes/take0.wav >"$work/control.log" 2>&1 || true
kept=$(cd "$work/home-alpha" && find . -type f | sort | tr '\n' ' ')
check "without --cleanup, alpha's home keeps" "$kept" "./takes/take0-larkvane.wav ./takes/take0.wav "
rm -rf "$work/home-alpha/takes" takes/take0-larkvane.wav

# The logins so far (the start-up probe, the control): each server must serve the batch too.
declare -A logins_before
for name in alpha beta; do
  logins_before[$name]=$(grep -c 'Accepted publickey' "$work/sshd-$name.log" || true)
done
# The rendering page's command as typed, on the two servers only.
command=$("$root/tests/tools/documented-parallel.sh" "$root/docs/rendering.md" 2/alpha,2/beta)
t0=$(date +%s)
status=0
timeout 120 bash -c "$command" >"$work/parallel.log" 2>&1 || status=$?
check "parallel over alpha and beta: exit status" "$status" 0
[ "$status" -eq 0 ] || sed 's/^/  /' "$work/parallel.log"
echo "parallel: 8 files over two ssh servers in $(($(date +%s) - t0)) s"

same=0
for f in single/*.wav; do
  name=$(basename "$f" .wav)
  if cmp -s "$f" "takes/$name-larkvane.wav"; then
    same=$((same + 1))
  else
    echo "  $name: the returned render differs from the local one (or is missing)"
  fi
done
check "returned renders equal to the local ones, bit for bit" "$same" 8
for name in alpha beta; do
  # A machine that served no job would make the check above prove nothing about it.
  sessions=$(($(grep -c 'Accepted publickey' "$work/sshd-$name.log" || true) - logins_before[$name]))
  check "$name served sessions of the batch" "$([ "$sessions" -gt 0 ] && echo yes || echo "no ($sessions)")" yes
  left=$(cd "$work/home-$name" && find . -mindepth 1 | sort | tr '\n' ' ')
  check "$name: files left in its home after --cleanup" "${left:-none}" none
done
echo "ssh batch stage took $(($(date +%s) - started)) s"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
