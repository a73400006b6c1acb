#!/bin/sh
# Makes the catalogue `make run` opens: the industry's public registries
# (Debian's ieee-data and hwdata), installed when missing and imported by
# zorvik-mkdb into OUT_DIR. The import runs again when a file of the
# catalogue is missing, or when a registry (installed or changed) or the
# builder itself is newer than the catalogue; otherwise the catalogue is
# taken as it is.
#
#   scripts/registry-catalogue.sh ZORVIK_MKDB OUT_DIR
#
# Exit 0 when OUT_DIR holds the catalogue; 1, after one line saying why (and
# that the sample is opened instead), when the registries could not be
# installed or imported (what the import said is kept in OUT_DIR.log).
set -u
mkdb=$1
out=$2
log=$out.log

registries="/usr/share/ieee-data/oui.txt /usr/share/ieee-data/mam.txt
/usr/share/ieee-data/oui36.txt /usr/share/ieee-data/iab.txt /usr/share/hwdata/usb.ids
/usr/share/hwdata/pci.ids /usr/share/hwdata/pnp.ids /usr/share/misc/usb.ids
/usr/share/misc/pci.ids"
catalogue="manuf.dat products.dat phones.dat manuf1.idx manuf2.idx manuf3.idx prod1.idx
prod2.idx phone1.idx"

if ! "$(dirname "$0")/install-deps.sh" registries; then
  echo "make run: the registries (ieee-data, hwdata) could not be installed; opening the sample catalogue instead"
  exit 1
fi

up_to_date() {
  for file in $catalogue; do
    [ -f "$out/$file" ] || return 1
  done
  [ "$mkdb" -nt "$out/manuf.dat" ] && return 1
  for file in $registries; do
    # The change time: a package installs its files with the times they
    # were packaged with, which may be older than the catalogue.
    [ -e "$file" ] && [ -n "$(find -L "$file" -cnewer "$out/manuf.dat")" ] && return 1
  done
  return 0
}

up_to_date && exit 0
echo "importing the registries into $out"
if ! "$mkdb" import "$out" >"$log" 2>&1; then
  echo "make run: the registries could not be imported ($log says why); opening the sample catalogue instead"
  exit 1
fi
tail -n 20 "$log"
exit 0
