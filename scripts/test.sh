#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

ensure_packages "${program_packages[@]}" libgtest-dev libbenchmark-dev \
    python3 python3-xlib xvfb x11-utils xdotool xclip desktop-file-utils appstream dpkg-dev file
build_dir="$repo_root/build/test"
build_project "$build_dir"
cd "$build_dir"
ctest --output-on-failure --parallel "$(nproc)"
