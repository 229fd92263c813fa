#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The packager's build matrix: with g++ and with clang++, each of the build types Debug,
# Release, RelWithDebInfo and MinSizeRel, the build type None with the flags of
# dpkg-buildflags and the shared C++ runtime (as the Debian package is built), and
# -DCMAKE_CXX_FLAGS=-O3 without a build type; each once with the tests
# (built and run) and once without. The builds are configured as a packager would, without
# CAPSIFT_WERROR, and any compiler warning fails the script; so does a build type or a
# flag that does not reach the compiler as given.
# Usage: scripts/build_matrix.sh [build-root]   (build-matrix by default)
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-build-matrix}
jobs=$(nproc 2>/dev/null || echo 2)
scripts/install_packages.sh cmake g++ clang make libgtest-dev dpkg-dev

dpkg_cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
dpkg_ldflags=$(dpkg-buildflags --get LDFLAGS)

# The compile flags of capsift's main.cpp, as the generated build files hold them.
compile_flags() {
    sed -n 's/^CXX_FLAGS = //p' "$1/capsift/CMakeFiles/capsift.dir/flags.make"
}

# Fails unless the build directory's flags hold the given text and none of the unwanted.
expect_flags() {
    local build=$1 wanted=$2 flags
    shift 2
    flags=" $(compile_flags "$build") "
    [[ $flags == *" $wanted "* ]] || { echo "$build: '$wanted' missing in$flags" >&2; return 1; }
    for unwanted in "$@"; do
        [[ $flags != *" $unwanted "* ]] || { echo "$build: '$unwanted' added:$flags" >&2; return 1; }
    done
}

failures=()
run_one() {
    local compiler=$1 variant=$2 tests=$3
    local build=$root/$compiler-$variant-tests-$tests
    local cxx=g++ args=(-DCAPSIFT_TESTS="$tests") env=()
    [ "$compiler" = clang ] && cxx=clang++
    case $variant in
        dpkg) args+=(-DCMAKE_BUILD_TYPE=None -DCAPSIFT_STATIC_RUNTIME=OFF)
              env=(CXXFLAGS="$dpkg_cxxflags" LDFLAGS="$dpkg_ldflags") ;;
        O3) args+=(-DCMAKE_CXX_FLAGS=-O3) ;;
        *) args+=(-DCMAKE_BUILD_TYPE="$variant") ;;
    esac
    echo "== $compiler, $variant, tests $tests"
    rm -rf "$build"
    mkdir -p "$build"
    env CXX="$cxx" "${env[@]}" cmake -S . -B "$build" "${args[@]}" >"$build.log" 2>&1 &&
        cmake --build "$build" -j "$jobs" >>"$build.log" 2>&1 || {
        tail -n 30 "$build.log"
        return 1
    }
    if grep -nE 'warning:|CMake Warning' "$build.log"; then
        echo "$build: compiler warnings, see $build.log" >&2
        return 1
    fi
    case $variant in
        dpkg) expect_flags "$build" "$dpkg_cxxflags" ;;
        O3) expect_flags "$build" -O3 -O2 -g ;;
        *) [ "$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")" = "$variant" ] ;;
    esac || return 1
    if [ "$tests" = ON ]; then
        ctest --test-dir "$build" --no-tests=error -j "$jobs" >>"$build.log" 2>&1 || {
            grep -E 'tests passed|Failed|\*\*\*' "$build.log" | tail -n 20
            return 1
        }
        grep 'tests passed' "$build.log"
    fi
}

for compiler in gcc clang; do
    for variant in Debug Release RelWithDebInfo MinSizeRel dpkg O3; do
        for tests in ON OFF; do
            run_one "$compiler" "$variant" "$tests" || failures+=("$compiler $variant tests $tests")
        done
    done
done
if [ ${#failures[@]} -gt 0 ]; then
    printf 'failed: %s\n' "${failures[@]}" >&2
    exit 1
fi
echo "build matrix passed: 24 builds"
