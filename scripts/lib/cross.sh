# The arithmetic and the window's behaviour, which need no Qt, cross-built with their tests for
# other Debian architectures and tested under qemu-user: the interest and the amount text must
# give the same bits on every architecture the package is built for. Sourced after common.sh and
# checks.sh, not run.

# 32-bit x86 (doubles in the x87's wide registers), 32-bit and 64-bit ARM, big-endian s390x and
# little-endian POWER, the last three with fused multiply-add.
cross_triplets=(i686-linux-gnu arm-linux-gnueabihf aarch64-linux-gnu s390x-linux-gnu powerpc64le-linux-gnu)

# Builds GoogleTest from Debian's source for the triplet into the given folder, once for each
# version of that source. Its build report shows only if it fails.
build_cross_googletest() {
    local triplet=$1 prefix=$2 version stamp log
    version=$(dpkg-query -W -f='${Version}' googletest)
    stamp=$prefix/debian-googletest-version
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
        return 0
    fi
    log=$prefix-build.log
    mkdir -p "$prefix"
    if ! { cmake -S /usr/src/googletest -B "$prefix-build" --toolchain "$repo_root/cmake/cross/linux-gnu.cmake" \
            -DZINS_CROSS_TRIPLET="$triplet" -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF \
            -DCMAKE_INSTALL_PREFIX="$prefix" \
        && cmake --build "$prefix-build" --parallel "$(nproc)" \
        && cmake --install "$prefix-build"; } >"$log" 2>&1; then
        cat "$log" >&2
        echo "GoogleTest did not build for $triplet; its report is above." >&2
        exit 1
    fi
    echo "$version" >"$stamp"
}

# For each triplet: GoogleTest, then the Qt-free part of the project with its tests, which ctest
# runs through qemu. Prints each architecture's time.
run_cross_architecture_tests() {
    local triplet start dir
    for triplet in "${cross_triplets[@]}"; do
        start=$SECONDS
        dir=$repo_root/build/cross/$triplet
        echo "-- $triplet"
        build_cross_googletest "$triplet" "$dir/googletest"
        # Debian's hardening flags are those of this machine's architecture, so they stay out.
        build_project "$dir/project" --toolchain "$repo_root/cmake/cross/linux-gnu.cmake" \
            -DZINS_CROSS_TRIPLET="$triplet" -DCMAKE_FIND_ROOT_PATH="$dir/googletest" \
            -DZINS_WITH_QT=OFF -DBUILD_TESTING=ON -DZINS_WITH_SYSTEM_TESTS=OFF -DZINS_HARDEN=OFF
        (cd "$dir/project" && ctest --output-on-failure --no-tests=error --parallel "$(nproc)")
        echo "-- $triplet: built and tested in $((SECONDS - start)) s"
    done
}
