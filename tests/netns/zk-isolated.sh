#!/bin/bash
# Runs a command in a network namespace of its own with only loopback, so a program that
# searches every interface for devices sends nothing beyond this machine.
#   zk-isolated.sh COMMAND...
# Root makes a plain namespace; others get one inside a user namespace where the kernel
# allows it. Where neither works the command runs as it is with ZK_NETNS_SKIP set to the
# reason, and the tests that start the program skip.
set -u

if [[ $# -eq 0 ]]; then
    echo "usage: $0 COMMAND..." >&2
    exit 2
fi

# Loopback starts down in a new namespace.
inner='ip link set lo up 2>/dev/null; exec "$@"'
if unshare --net true 2>/dev/null; then
    exec unshare --net -- bash -c "$inner" bash "$@"
fi
if unshare --map-root-user --net true 2>/dev/null; then
    exec unshare --map-root-user --net -- bash -c "$inner" bash "$@"
fi
ZK_NETNS_SKIP="no network namespace could be made (needs root or user namespaces)" exec "$@"
