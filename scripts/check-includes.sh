#!/bin/sh
# Checks the layering of the source folders from their #include lines:
# includes only run down (app/shell -> app/browse -> app/dialog -> lib/ and
# search/ -> db/ -> platform/; lib/ never includes db/ or search/, nor
# they lib/; the search core includes nothing of the screens and only db/
# beneath it; cli/, the command-line reader, includes no other layer and
# only app/shell and the tools include it), and no module
# includes itself back through any chain of other modules (a module is a
# header and its source: lib/pane.h and lib/pane.cpp are lib/pane).
# Above the program stand the tools (tools/ and its programs), which may
# include any layer of the program, and above them the tests, fuzz targets
# and benchmarks, which may include the tools too; the benchmarks also use
# the tests' harnesses. Nothing of the program includes a tool, and nothing
# but a benchmark includes a test; a folder's subfolders count as the folder
# (tests/e2e is of tests).
# Prints each fault and exits 1 when there is one.
#
#   scripts/check-includes.sh [source folder [folder...]]
#
# checks the includes of the files in the folders named (default: all of
# the above) of the source folder (default: .).
set -eu
cd "${1:-.}"
[ $# -gt 1 ] && shift && folders="$*" ||
  folders="platform cli db search lib app/* tools/* tests tests/* fuzz fuzz/* bench bench/*"

# "module included-module" pairs, one a line, for every project include.
files=$(for f in $folders; do ls "$f"/*.h "$f"/*.cpp 2>/dev/null || true; done)
# shellcheck disable=SC2086
edges=$(grep -H '^#include "' $files |
  sed -n 's|^\([^:]*\)\.[ch]p*:#include "\([^"]*\)\.h".*|\1 \2|p' |
  awk '$1 != $2' | sort -u)

printf '%s\n' "$edges" | awk '
# The layers each layer may include, besides itself.
BEGIN {
  program = " app/shell app/browse app/dialog search lib db platform cli "
  allowed["platform"] = ""
  allowed["cli"] = ""
  allowed["lib"] = " platform "
  allowed["db"] = " platform "
  allowed["search"] = " db "
  allowed["app/dialog"] = " search lib db platform "
  allowed["app/browse"] = " app/dialog search lib db platform "
  allowed["app/shell"] = " app/browse app/dialog search lib db platform cli "
  allowed["tools"] = program
  allowed["tests"] = " tools" program
  allowed["fuzz"] = " tools" program
  allowed["bench"] = " tests tools" program
}
# The layer of a module: its folder, or for the tools, tests, fuzz targets and
# benchmarks the top folder.
function folder(module) {
  sub(/\/[^\/]*$/, "", module)
  if (match(module, /^(tools|tests|fuzz|bench)(\/|$)/))
    module = substr(module, 1, RLENGTH - (substr(module, RLENGTH, 1) == "/"))
  return module
}
NF == 2 {
  from = folder($1); to = folder($2)
  if (from != to && index(allowed[from], " " to " ") == 0) {
    print "upward include: " $1 " includes " $2
    bad = 1
  }
  out[$1] = out[$1] " " $2
  modules[$1] = 1; modules[$2] = 1
}
# Depth-first search; a module met again while still on the path closes a cycle.
function visit(m,    n, i, next_modules) {
  state[m] = 1
  path[++depth] = m
  n = split(out[m], next_modules, " ")
  for (i = 1; i <= n; i++) {
    if (state[next_modules[i]] == 1) report(next_modules[i])
    else if (state[next_modules[i]] == 0) visit(next_modules[i])
  }
  depth--
  state[m] = 2
}
function report(m,    i, text) {
  for (i = 1; path[i] != m; i++) {}
  text = path[i]
  for (i++; i <= depth; i++) text = text " -> " path[i]
  print "include cycle: " text " -> " m
  bad = 1
}
END {
  for (m in modules) if (state[m] == 0) visit(m)
  exit bad
}'
