#!/bin/sh
# Installs the Debian packages the build and the tests need, once: packages
# already present are left alone, so this is quick on a ready machine.
set -eu

packages="g++ cmake make pkg-config libgtest-dev libgmock-dev libbenchmark-dev
libncurses-dev libvterm-dev clang clang-format libclang-rt-14-dev valgrind bsdextrautils time
ieee-data hwdata"

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $p"
done
[ -z "$missing" ] && exit 0

echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq $missing
