#!/usr/bin/env bash
# The web edition's download: the module, the page's code and its styles,
# each gzipped (-9, as a web server compresses them), at most 300 KB
# together. Icons and the guide are not counted.
#   size_budget.sh SITE
set -u
site=$1
total=0
for f in quibelo.wasm quibelo.js storage.js app.js app.css index.html sw.js manifest.webmanifest; do
  raw=$(wc -c < "$site/$f")
  gz=$(gzip -9c "$site/$f" | wc -c)
  printf '%-22s %8d bytes, %7d gzipped\n' "$f" "$raw" "$gz"
  total=$((total + gz))
done
awk -v t="$total" 'BEGIN { printf "total gzipped: %d bytes (%.1f KB; budget 300 KB)\n", t, t / 1024 }'
[ "$total" -le $((300 * 1024)) ]
