#!/usr/bin/env bash
# Runs a QtTest program without the given cases, each a test function or a
# function's data row (function:tag): the other functions run whole, those
# with a row left out row by row. Fails when a case names nothing the program
# has, so that no case is left out unnoticed.
#   run-cases.sh <program> <case>...
set -euo pipefail
program=$1
shift

declare -A leftOut found partial
for case in "$@"; do
    leftOut[$case]=1
done

listing=$("$program" -datatags)
functions=()
rows=()
while IFS= read -r line; do
    [ -n "$line" ] || continue
    rest=${line#* }
    function=${rest%% *}
    row=$function
    [ "$rest" = "$function" ] || row="$function:${rest#* }"
    if [ -z "${found[$function]:-}" ]; then
        functions+=("$function")
        found[$function]=1
    fi
    found[$row]=1
    if [ "$row" != "$function" ]; then
        rows+=("$row")
        [ -z "${leftOut[$row]:-}" ] || partial[$function]=1
    fi
done <<<"$listing"

for case in "$@"; do
    if [ -z "${found[$case]:-}" ]; then
        echo "run-cases: $program has no case $case" >&2
        exit 1
    fi
done

arguments=()
for function in "${functions[@]}"; do
    [ -z "${leftOut[$function]:-}" ] || continue
    if [ -z "${partial[$function]:-}" ]; then
        arguments+=("$function")
        continue
    fi
    for row in "${rows[@]}"; do
        if [ "${row%%:*}" = "$function" ] && [ -z "${leftOut[$row]:-}" ]; then
            arguments+=("$row")
        fi
    done
done
exec "$program" "${arguments[@]}"
