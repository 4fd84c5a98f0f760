#!/usr/bin/env bash
# An example game survives unpacking and building: the project packs, the
# game file unpacks into a project that packs into the same bytes again,
# and unpacking that gives the same project files.
set -euo pipefail
vpack=$1 project=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$vpack" build "$project" -o "$work/first"
"$vpack" unpack "$work/first" -o "$work/unpacked"
"$vpack" build "$work/unpacked" -o "$work/second"
cmp "$work/first" "$work/second" || { echo "building the unpacked project gave other bytes"; exit 1; }
"$vpack" unpack "$work/second" -o "$work/unpacked_again"
diff -r "$work/unpacked" "$work/unpacked_again" || { echo "the second unpacking differs"; exit 1; }
echo "$(basename "$project") round-trips through unpack and build"
