#!/bin/sh
# Checks what zorvik-find is linked from: the catalogue (db), the search
# core (search), the option reader (cli) and its own code, and nothing that
# draws or reads keys: no screen library, no platform or terminal backend,
# no application layer, no terminfo. The link line is the one the build
# made (link.txt of the Makefile generators, else build.ninja), so what is
# checked is what was linked, not what CMake was asked for.
# Prints what is wrong and exits 1.
#
#   scripts/check-find-links.sh BUILD_FOLDER
set -eu
build=${1:?the build folder}
made="$build/tools/find/CMakeFiles/zorvik-find.dir/link.txt"
if [ -f "$made" ]; then
  line=$(cat "$made")
elif [ -f "$build/build.ninja" ]; then
  line=$(awk '/^build [^ ]*zorvik-find: / { found = 1 } found && /LINK_LIBRARIES/ { print; exit }' \
    "$build/build.ninja")
else
  echo "no link line of zorvik-find in $build (built yet?)"
  exit 1
fi
libraries=$(printf '%s\n' "$line" | tr ' ' '\n' | sed -n 's|.*libzorvik_\([a-z_]*\)\.a$|\1|p' |
  sort -u | tr '\n' ' ')
bad=0
for wanted in find search db cli; do
  case " $libraries" in
  *" $wanted "*) ;;
  *) echo "zorvik-find does not link zorvik_$wanted (linked: $libraries)"; bad=1 ;;
  esac
done
for library in $libraries; do
  case $library in
  find | search | db | cli) ;;
  *) echo "zorvik-find links zorvik_$library: only the catalogue, the search and the option reader belong"
     bad=1 ;;
  esac
done
case " $line " in
*tinfo* | *ncurses*) echo "zorvik-find links the terminal library"; bad=1 ;;
esac
exit $bad
