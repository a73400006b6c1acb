#!/bin/sh
# Installs the Debian packages one kind of work needs, once: packages already
# present are left alone, so this is quick on a ready machine.
#
#   scripts/install-deps.sh [program | registries | test]
#
#   program     what the program and the catalogue builder need (the default)
#   registries  the industry's public registries that `make run` imports
#   test        all of that, and what the tests, benchmarks and fuzzers need
#
# As root it runs apt-get itself, otherwise through sudo when sudo works
# without asking; else it prints the apt-get line to run as root and stops
# (exit 1). Off Debian it names the packages to provide and leaves the rest
# to the build.
set -eu

program="g++ cmake make pkg-config libncurses-dev"
registries="ieee-data hwdata"
test_tools="libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev clang clang-format-14
libclang-rt-14-dev valgrind bsdextrautils time"

case "${1:-program}" in
program) packages=$program ;;
registries) packages=$registries ;;
test) packages="$program $registries $test_tools" ;;
*)
  echo "usage: $0 [program | registries | test]" >&2
  exit 2
  ;;
esac
# One line of names, however the lists above are wrapped.
packages=$(echo $packages)

if ! command -v dpkg-query >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  echo "install-deps: not a Debian system (no dpkg-query or apt-get): provide these" \
    "packages, or your system's equivalents, yourself: $packages" >&2
  exit 0
fi

missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
    missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  as_root="sudo"
else
  echo "install-deps: these Debian packages are missing:$missing" >&2
  echo "install-deps: installing them needs root, and sudo is not available without a" \
    "password; run this as root, then try again:" >&2
  echo "    apt-get update && apt-get install -y$missing" >&2
  exit 1
fi

echo "installing:$missing"
$as_root apt-get update -qq
# (sudo would drop an exported variable)
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
