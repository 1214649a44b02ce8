#!/usr/bin/env bash
# Cross-build determinism check of the fixed-point library: builds Fix64Determinism with
# g++ -O0, g++ -O2, clang++-14 -O2 and aarch64-linux-gnu-g++ -O2 -static, runs each (the AArch64
# build under qemu-aarch64) and fails unless all print the same hash.
#
# Needs: g++, clang-14, g++-aarch64-linux-gnu, qemu-user, libmpfr-dev, libgmp-dev.
# usage: Tools/Fix64Determinism/run.sh [iterations]   (default 100000, about 6 million operations)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
iterations="${1:-100000}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The lookup tables, from the MPFR generator (as the CMake build does).
g++ -std=c++20 -O2 -ffp-contract=off "$root/Tools/Fix64Lut/Fix64LutGen.cpp" -lmpfr -lgmp -o "$work/fix64lut"
mkdir -p "$work/generated"
"$work/fix64lut" "$work/generated"

mapfile -t sources < <(find "$root/Runtime/QELBattleEngine" -name '*.cpp' | sort)
sources+=("$here/Fix64Determinism.cpp" "$here/Fix64DeterminismGeometry.cpp")
flags=(-std=c++20 -Wall -Wextra -ffp-contract=off -fno-fast-math -I"$root" -I"$root/Runtime" -I"$work/generated")

build() { # name compiler options...
    local name="$1" cxx="$2"
    shift 2
    echo "building $name" >&2
    "$cxx" "${flags[@]}" "$@" "${sources[@]}" -o "$work/$name"
}

build gcc-O0 g++ -O0
build gcc-O2 g++ -O2
build clang-O2 clang++-14 -O2
build aarch64-O2 aarch64-linux-gnu-g++ -O2 -static

declare -A hashes
hashes[gcc-O0]="$("$work/gcc-O0" "$iterations")"
hashes[gcc-O2]="$("$work/gcc-O2" "$iterations")"
hashes[clang-O2]="$("$work/clang-O2" "$iterations")"
hashes[aarch64-O2]="$(qemu-aarch64 "$work/aarch64-O2" "$iterations")"

status=0
reference="${hashes[gcc-O2]}"
for name in gcc-O0 gcc-O2 clang-O2 aarch64-O2; do
    echo "$name ${hashes[$name]}"
    [ "${hashes[$name]}" = "$reference" ] || status=1
done
if [ "$status" -ne 0 ]; then
    echo "Fix64 determinism: hashes differ" >&2
else
    echo "Fix64 determinism: all builds agree"
fi
exit "$status"
