#!/usr/bin/env bash
# Renders the committed PNG sizes of the application icon from its SVG drawings, so that the
# build itself needs no SVG converter. Run it after changing a drawing, then commit the PNGs.
# The 16-pixel size has its own drawing on the pixel grid; the larger ones come from the
# scalable icon.
set -euo pipefail
cd "$(dirname "$0")"
id=com.tessane.TxtMerge

render() { # size source
    mkdir -p "hicolor/$1x$1/apps"
    rsvg-convert --width "$1" --height "$1" --format png "$2" --output "hicolor/$1x$1/apps/$id.png"
}

render 16 "$id.16px.svg"
for size in 32 48 64 128 256; do
    render "$size" "hicolor/scalable/apps/$id.svg"
done
