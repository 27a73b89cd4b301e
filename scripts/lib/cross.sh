# shellcheck shell=bash
# The arithmetic (interest/) and the window's behaviour (behaviour/), which need no Qt,
# cross-built with their tests for other Debian architectures and tested under qemu-user: the
# interest and the amount text must give the same bits on every architecture the package is
# built for. Sourced after common.sh and checks.sh, not run.
: "${repo_root:?cross.sh is sourced after common.sh}"

# The architectures are those of CMakePresets.json, which holds the list: a configure preset
# cross-<triplet> for each (32-bit x86 with doubles in the x87's wide registers, 32-bit and 64-bit
# ARM, big-endian s390x and little-endian POWER, the last three with fused multiply-add), setting
# ZINS_CROSS_TRIPLET to its triplet, with a build and a test preset of the same name. Prints the
# triplets, one a line; fails, naming the preset, where one of these is not so.
cross_triplets_of_presets() {
    /usr/bin/python3 - "$repo_root/CMakePresets.json" <<'PRESETS'
import json, sys
presets = json.load(open(sys.argv[1], encoding="utf-8"))
builds = {preset["name"] for preset in presets["buildPresets"]}
tests = {preset["name"] for preset in presets["testPresets"]}
faults = []
for preset in presets["configurePresets"]:
    name = preset["name"]
    if not name.startswith("cross-") or preset.get("hidden"):
        continue
    triplet = preset.get("cacheVariables", {}).get("ZINS_CROSS_TRIPLET")
    if name != f"cross-{triplet}" or name not in builds or name not in tests:
        faults.append(f"the preset {name} sets ZINS_CROSS_TRIPLET={triplet}, and needs the name cross-<that> "
                      "and a build and a test preset of the same name")
    print(triplet)
if faults:
    sys.exit("CMakePresets.json: " + "; ".join(faults))
PRESETS
}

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

# One architecture: GoogleTest, then the Qt-free part of the project with its tests, which ctest
# runs through qemu.
run_cross_tests_for() {
    local triplet=$1 start=$SECONDS dir=$repo_root/build/cross/$1
    build_cross_googletest "$triplet" "$dir/googletest"
    local project
    build_project project "cross-$triplet" -DCMAKE_FIND_ROOT_PATH="$dir/googletest"
    test_project "cross-$triplet"
    echo "-- $triplet: built and tested in $((SECONDS - start)) s, in ${project#"$repo_root"/}"
}

# Every architecture side by side, each writing a log of its own: much of a build is steps that
# use one core (configuring, linking, qemu's runs), so where there are more cores they overlap.
# Prints each architecture's time and summary, and the whole log of one that failed.
run_cross_architecture_tests() {
    local triplet log pids=() failed=() i cross_triplets=() listing
    listing=$(cross_triplets_of_presets) || return 1
    mapfile -t cross_triplets <<<"$listing"
    mkdir -p "$repo_root/build/cross"
    for triplet in "${cross_triplets[@]}"; do
        (run_cross_tests_for "$triplet") >"$repo_root/build/cross/$triplet.log" 2>&1 &
        pids+=($!)
    done
    for i in "${!cross_triplets[@]}"; do
        triplet=${cross_triplets[$i]}
        log=$repo_root/build/cross/$triplet.log
        if wait "${pids[$i]}"; then
            grep -E '^(100% tests passed|-- )' "$log"
        else
            cat "$log"
            failed+=("$triplet")
        fi
    done
    if [ ${#failed[@]} -ne 0 ]; then
        echo "The cross-architecture tests failed for: ${failed[*]} (their logs are above)." >&2
        return 1
    fi
}
