#!/usr/bin/env bash
# Checks pvn-calc's savings and annuity solvers against an independent
# implementation of the time-value-of-money functions, @formulajs/formulajs (FV,
# PMT, NPER, RATE, PV with payments at the start of each period), on cases where
# the relations coincide: no inflation, no payment growth, whole periods.
# Usage: formulajs_check.sh BUILD_DIR SOURCE_DIR. Exit 77 (skipped) without
# Node.js and npm, or when the npm registry cannot be reached.
set -u
build=${1:?build dir}
src=${2:?source dir}
calc="$build/bin/pvn-calc"

if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    echo "formulajs_check: node or npm not found; skipped"
    exit 77
fi
if [ ! -x "$calc" ]; then
    echo "formulajs_check: $calc not built" >&2
    exit 1
fi

prefix="$build/node"
if [ ! -f "$prefix/node_modules/@formulajs/formulajs/package.json" ]; then
    if ! timeout 60 npm ping >/dev/null 2>&1; then
        echo "formulajs_check: npm registry unreachable; skipped"
        exit 77
    fi
    mkdir -p "$prefix"
    if ! timeout 300 npm install --prefix "$prefix" --no-audit --no-fund --no-save \
        @formulajs/formulajs@4.6.1 >"$prefix/install.log" 2>&1; then
        cat "$prefix/install.log" >&2
        echo "formulajs_check: npm install failed" >&2
        exit 1
    fi
fi

NODE_PATH="$prefix/node_modules" exec node "$src/tests/scripts/formulajs_check.js" "$calc"
