#!/bin/sh
# Unpacks the Debian TFTP daemon into a folder for the comparison benchmark. The package is
# never installed and its service never started; the benchmark runs the daemon itself in
# the foreground on a loopback port.
set -eu
dest=${1:?usage: fetch-tftpd.sh DEST_DIR}
if [ -x "$dest/usr/sbin/in.tftpd" ]; then
    exit 0
fi
mkdir -p "$dest"
cd "$dest"
apt-get download tftpd-hpa >/dev/null 2>&1
dpkg -x tftpd-hpa_*.deb .
rm -f tftpd-hpa_*.deb
test -x usr/sbin/in.tftpd
