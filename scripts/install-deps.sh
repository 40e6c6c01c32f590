#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the program and the tests need.
# Idempotent: does nothing (and prints nothing) when everything is present.
set -euo pipefail

packages=(
    # toolchain
    g++ cmake ninja-build ccache pkg-config git lld
    # Qt 6.4
    qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-serialport-dev
    qt6-declarative-dev qt6-scxml-dev qt6-svg-dev qt6-l10n-tools
    qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
    qml6-module-qtquick-window qml6-module-qtqml-workerscript qml6-module-qtquick-templates
    libgl-dev
    # archives, numerics, serialisation, crypto
    libquazip1-qt6-dev zlib1g-dev
    libarmadillo-dev libopenblas-dev liblapack-dev
    libfftw3-dev
    libboost-dev
    libcereal-dev rapidjson-dev
    libssl-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev googletest libbenchmark-dev
    # database fixtures and their independent checks
    sqlite3 libsqlite3-dev python3
    # peers of the transport tests: serial line pairs, TFTP clients, network namespaces
    socat tftp-hpa atftp iproute2
    # fonts copied beside the program; a real X server for the screenshot test
    fonts-noto-core xvfb xauth libxcb1-dev
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
