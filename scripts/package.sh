#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Debian package of capsift as a Debian package build does: build type None, the
# flags of dpkg-buildflags with every hardening feature, the shared C and C++ run times; then
# `cpack -G DEB`. Only the two packaged programs are built; CPack installs without building the
# rest. Prints where the package went and the command that installs it.
# Usage: scripts/package.sh [build-directory]   (build-package by default)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-package}
jobs=$(nproc 2>/dev/null || echo 2)
scripts/install_packages.sh cmake g++ make dpkg-dev

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
    LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCAPSIFT_TESTS=OFF \
    -DCAPSIFT_STATIC_RUNTIME=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${@:2}" >/dev/null
cmake --build "$build" -j "$jobs" --target capsift waitexec >/dev/null
rm -f "$build"/capsift_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
package=$(ls "$build"/capsift_*.deb)
case $package in
    /*) ;;
    *) package=./$package ;;
esac
echo "Debian package: $package"
if [ "$(id -u)" = 0 ]; then
    echo "Install it with: apt install $package"
else
    echo "Install it with: sudo apt install $package"
fi
