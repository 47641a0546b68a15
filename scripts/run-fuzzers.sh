#!/usr/bin/env bash
# run-fuzzers.sh BUILD_DIR SECONDS: runs every fuzz target of the build for SECONDS each,
# starting from its seed corpus in tests/fuzz/corpus/<name>; fails on the first crash.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
seconds=$2
shopt -s nullglob
for fuzzer in "$build_dir"/bin/fuzz_*; do
    name=$(basename "$fuzzer")
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    seeds=tests/fuzz/corpus/${name#fuzz_}
    [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/
    echo "fuzz: $name for ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build_dir/" "$work" 2>"$build_dir/$name.log" ||
        { tail -40 "$build_dir/$name.log"; exit 1; }
    rm -rf "$work"
done
