#!/usr/bin/env bash
# Installs what is missing, builds the calculator and starts it.
set -euo pipefail
# shellcheck source=lib/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"

# What no install can bring comes first, before minutes of installing and building.
if ! have_display; then
    echo "No display found: neither DISPLAY (X11) nor WAYLAND_DISPLAY (Wayland) is set." \
        "The calculator needs a graphical desktop: run scripts/run.sh in a terminal of your desktop session." >&2
    exit 1
fi

ensure_packages "${program_packages[@]}"
echo "Building the calculator ..."
declare build_dir
build_project build_dir app
exec_program "$build_dir/window/zinsberechnung"
