#!/usr/bin/env bash
# Renders the web-site item's picture at 16 and 32 pixels from its drawing on the 16-pixel
# grid. Run it after changing home.svg, then commit the PNGs: the build needs no SVG converter.
set -euo pipefail
cd "$(dirname "$0")"
rsvg-convert --width 16 --height 16 --format png home.svg --output home.png
rsvg-convert --width 32 --height 32 --format png home.svg --output home@2x.png
