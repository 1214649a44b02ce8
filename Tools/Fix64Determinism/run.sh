#!/usr/bin/env bash
# Cross-build determinism check of the fixed-point library: builds Fix64Determinism for every
# target a battle is computed on, runs each and fails unless all print the same hash.
#
#   gcc-O0, gcc-O2, clang-O2        x86-64, __int128
#   gcc-O2-portable                 x86-64 on the portable 64×64→128 path (QEL_FIX64_PORTABLE)
#   aarch64-O2                      64-bit ARM, static, under qemu-aarch64
#   armhf-O2                        32-bit ARM (no __int128), static, under qemu-arm
#   riscv64-O2                      RISC-V 64, static, under qemu-riscv64
#   mingw-O2, mingw-O2-portable     Windows x64 ABI (LLP64), static, under wine64; the portable one
#                                   is the path of compilers without __int128 there
#
# The Windows runs are skipped, with a message, only where wine cannot start a trivial program.
#
# Needs: g++, clang-14, g++-aarch64-linux-gnu, g++-arm-linux-gnueabihf, g++-riscv64-linux-gnu,
#        g++-mingw-w64-x86-64-win32, wine64, qemu-user, libmpfr-dev, libgmp-dev.
# usage: Tools/Fix64Determinism/run.sh [iterations]   (default 100000, about 6 million operations)
#        FIX64_JOBS=n limits the builds and runs in parallel (default: the number of processors).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
iterations="${1:-100000}"
jobs="${FIX64_JOBS:-$(nproc)}"
work="$(mktemp -d)"
wineserver=""
cleanup() {
    if [ -n "$wineserver" ]; then
        WINEPREFIX="$work/wineprefix" "$wineserver" -k >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# The lookup tables, from the MPFR generator (as the CMake build does).
g++ -std=c++20 -O2 -ffp-contract=off "$root/Tools/Fix64Lut/Fix64LutGen.cpp" -lmpfr -lgmp -o "$work/fix64lut"
mkdir -p "$work/generated"
"$work/fix64lut" "$work/generated"

mapfile -t sources < <(find "$root/Runtime/QELBattleEngine" -name '*.cpp' | sort)
sources+=("$here/Fix64Determinism.cpp" "$here/Fix64DeterminismGeometry.cpp")
flags=(-std=c++20 -Wall -Wextra -ffp-contract=off -fno-fast-math -I"$root" -I"$root/Runtime" -I"$work/generated")

# name, compiler, options; a name's runner is chosen below.
builds=(
    "gcc-O0|g++|-O0"
    "gcc-O2|g++|-O2"
    "gcc-O2-portable|g++|-O2 -DQEL_FIX64_PORTABLE"
    "clang-O2|clang++-14|-O2"
    "aarch64-O2|aarch64-linux-gnu-g++|-O2 -static"
    "armhf-O2|arm-linux-gnueabihf-g++|-O2 -static"
    "riscv64-O2|riscv64-linux-gnu-g++|-O2 -static"
    "mingw-O2|x86_64-w64-mingw32-g++|-O2 -static"
    "mingw-O2-portable|x86_64-w64-mingw32-g++|-O2 -static -DQEL_FIX64_PORTABLE"
)

# Runs "$@" in the background, at most $jobs at a time.
throttle() {
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do
        wait -n || true
    done
    "$@" &
}

build() { # name compiler options
    local name="$1" cxx="$2" options="$3" out="$work/$1"
    [[ "$name" != mingw-* ]] || out+=".exe"
    # shellcheck disable=SC2086 # options are words
    if ! "$cxx" "${flags[@]}" $options "${sources[@]}" -o "$out" >"$work/$name.build.log" 2>&1; then
        echo failed >"$work/$name.build.failed"
    fi
}

for entry in "${builds[@]}"; do
    IFS='|' read -r name cxx options <<<"$entry"
    echo "building $name" >&2
    throttle build "$name" "$cxx" "$options"
done
wait
status=0
for entry in "${builds[@]}"; do
    IFS='|' read -r name _ _ <<<"$entry"
    if [ -e "$work/$name.build.failed" ]; then
        echo "Fix64 determinism: building $name failed:" >&2
        cat "$work/$name.build.log" >&2
        status=1
    fi
done
[ "$status" -eq 0 ] || exit 1

# Wine: the loader (Debian keeps it off PATH), a fresh prefix, no debug output, no add-on installers.
wine=""
for candidate in "$(command -v wine64 || true)" /usr/lib/wine/wine64 "$(command -v wine || true)"; do
    if [ -n "$candidate" ] && [ -x "$candidate" ]; then
        wine="$candidate"
        break
    fi
done
export WINEPREFIX="$work/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
winskip=""
if [ -z "$wine" ]; then
    winskip="no wine64 loader found"
else
    for candidate in "$(dirname "$wine")/wineserver" "$(command -v wineserver || true)"; do
        if [ -n "$candidate" ] && [ -x "$candidate" ]; then
            wineserver="$candidate"
            break
        fi
    done
    printf '#include <cstdio>\nint main() { std::puts("wine-ok"); return 0; }\n' >"$work/probe.cpp"
    x86_64-w64-mingw32-g++ -O2 -static "$work/probe.cpp" -o "$work/probe.exe"
    probe="$(timeout 300 "$wine" "$work/probe.exe" </dev/null 2>"$work/probe.log" | tr -d '\r' || true)"
    if [ "$probe" != "wine-ok" ]; then
        detail="$(tail -n 3 "$work/probe.log" | tr '\n' ' ')"
        winskip="wine cannot start a program here${detail:+: $detail}"
    fi
fi

run() { # name: writes the hash to $work/name.hash
    local name="$1" exe="$work/$1"
    case "$name" in
    aarch64-*) qemu-aarch64 "$exe" "$iterations" ;;
    armhf-*) qemu-arm "$exe" "$iterations" ;;
    riscv64-*) qemu-riscv64 "$exe" "$iterations" ;;
    mingw-*) timeout 900 "$wine" "$exe.exe" "$iterations" </dev/null 2>"$work/$name.run.log" | tr -d '\r' ;;
    *) "$exe" "$iterations" ;;
    esac >"$work/$name.hash" || echo "exit status $?" >>"$work/$name.hash"
}

names=()
for entry in "${builds[@]}"; do
    IFS='|' read -r name _ _ <<<"$entry"
    if [[ "$name" == mingw-* ]]; then
        if [ -n "$winskip" ]; then
            echo "$name SKIPPED: $winskip"
            continue
        fi
    fi
    names+=("$name")
    throttle run "$name"
done
wait

reference="$(cat "$work/gcc-O2.hash")"
for name in "${names[@]}"; do
    got="$(cat "$work/$name.hash")"
    echo "$name $got"
    [ "$got" = "$reference" ] || status=1
done
if [ "$status" -ne 0 ]; then
    echo "Fix64 determinism: hashes differ" >&2
else
    echo "Fix64 determinism: all ${#names[@]} builds agree"
fi
exit "$status"
