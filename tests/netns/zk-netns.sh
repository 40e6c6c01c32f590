#!/bin/bash
# Runs a command in a network namespace of its own, joined to a device namespace:
#   zk-netns.sh pair   -- COMMAND...   program and device on one veth pair, 10.77.0.0/24
#   zk-netns.sh bridge -- COMMAND...   program with two interfaces (10.77.1.1/24, 10.77.2.1/24)
#                                      bridged in a third namespace to one device that answers
#                                      both subnets from 10.77.1.2
# The command sees ZK_NETNS_PROGRAM and ZK_NETNS_DEVICE (namespace names) and ZK_NETNS_VARIANT.
# Names are unique to the run; everything made here is removed on exit, also on failure.
# Without root nothing is made: the command runs as it is with ZK_NETNS_SKIP set to the reason.
set -u

variant="${1:-}"
shift || true
if [[ "${1:-}" == "--" ]]; then
    shift
fi
if [[ "$variant" != pair && "$variant" != bridge ]] || [[ $# -eq 0 ]]; then
    echo "usage: $0 pair|bridge -- COMMAND..." >&2
    exit 2
fi

if [[ "$(id -u)" != 0 ]]; then
    ZK_NETNS_SKIP="network namespaces need root" exec "$@"
fi
if ! command -v ip >/dev/null; then
    ZK_NETNS_SKIP="iproute2 (ip) is not installed" exec "$@"
fi

run="$(printf '%x%04x' $$ $((RANDOM)))"
program="zkP$run"
device="zkD$run"
bridge="zkB$run"
made=()

cleanup() {
    local ns pid
    for ns in "${made[@]}"; do
        # Only processes inside our own namespaces: the device and anything the test left.
        for pid in $(ip netns pids "$ns" 2>/dev/null); do
            kill -9 "$pid" 2>/dev/null
        done
        ip netns del "$ns" 2>/dev/null
    done
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

fail() {
    echo "zk-netns: $*" >&2
    exit 1
}

make_ns() {
    ip netns add "$1" || fail "cannot add namespace $1"
    made+=("$1")
    ip -n "$1" link set lo up || fail "no loopback in $1"
    # One device reached through two interfaces answers from the other subnet's address.
    ip netns exec "$1" sysctl -qw net.ipv4.conf.all.rp_filter=0 net.ipv4.conf.default.rp_filter=0 \
        || fail "cannot set rp_filter in $1"
}

make_ns "$program"
make_ns "$device"

if [[ "$variant" == pair ]]; then
    ip -n "$program" link add vP type veth peer name vD netns "$device" || fail "veth pair"
    ip -n "$program" addr add 10.77.0.1/24 brd + dev vP || fail "address of program"
    ip -n "$device" addr add 10.77.0.2/24 brd + dev vD || fail "address of device"
    ip -n "$program" link set vP up || fail "link up"
    ip -n "$device" link set vD up || fail "link up"
else
    make_ns "$bridge"
    ip -n "$bridge" link add br0 type bridge || fail "bridge"
    ip -n "$program" link add vP1 type veth peer name bP1 netns "$bridge" || fail "veth 1"
    ip -n "$program" link add vP2 type veth peer name bP2 netns "$bridge" || fail "veth 2"
    ip -n "$device" link add vD type veth peer name bD netns "$bridge" || fail "veth device"
    for port in bP1 bP2 bD; do
        ip -n "$bridge" link set "$port" master br0 up || fail "bridge port $port"
    done
    ip -n "$bridge" link set br0 up || fail "bridge up"
    ip -n "$program" addr add 10.77.1.1/24 brd + dev vP1 || fail "address 1 of program"
    ip -n "$program" addr add 10.77.2.1/24 brd + dev vP2 || fail "address 2 of program"
    ip -n "$device" addr add 10.77.1.2/24 brd + dev vD || fail "address 1 of device"
    ip -n "$device" addr add 10.77.2.2/24 brd + dev vD || fail "address 2 of device"
    ip -n "$program" link set vP1 up || fail "link up"
    ip -n "$program" link set vP2 up || fail "link up"
    ip -n "$device" link set vD up || fail "link up"
    ip -n "$device" route replace 10.77.2.0/24 dev vD scope link src 10.77.1.2 \
        || fail "device route"
fi

ZK_NETNS_PROGRAM="$program" ZK_NETNS_DEVICE="$device" ZK_NETNS_VARIANT="$variant" \
    ip netns exec "$program" "$@"
status=$?
exit $status
