#!/usr/bin/env bash
# Takes every picture in this folder from the release build, upright on a phone (1080x2340) and in a
# landscape window (1920x1080), under Xvfb. Run from the repository's root after `make release`:
#   docs/screens/take.sh            # all of them
#   docs/screens/take.sh settings   # the ones whose name starts with "settings"
set -euo pipefail
cd "$(dirname "$0")/../.."
game=build/release/app/worldbreaker
out=docs/screens
only="${1:-}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# shot NAME SIZE FRAMES SCRIPT [OPTIONS...]: SCRIPT is a JSON array of scripted input events.
shot() {
    local name=$1 size=$2 frames=$3 script=$4
    shift 4
    [[ -n "$only" && "$name" != "$only"* ]] && return 0
    local w=${size%x*} h=${size#*x}
    echo "$script" >"$scratch/$name.json"
    WORLDBREAKER_DATA_DIR="$scratch/data-$name" xvfb-run -a -s "-screen 0 $((w + 100))x$((h + 100))x24" \
        "$game" --size "$size" --max-frame-time 0.0166667 --seed 3 --frames "$frames" \
        --script "$scratch/$name.json" --screenshot "$out/$name.png" "$@" >"$scratch/$name.log" 2>&1 ||
        { cat "$scratch/$name.log"; exit 1; }
    echo "$out/$name.png"
}

# Both shapes of one picture.
both() {
    local name=$1
    shift
    shot "$name-portrait" 1080x2340 "$@"
    shot "$name-landscape" 1920x1080 "$@"
}

offline=(--network off)
# Ads load from the simulated network; the configuration host is a closed local port.
online=(--network on --config-host http://127.0.0.1:1)

both home 150 '[]' "${offline[@]}"
# Two steps on from Earth: Jupiter, locked behind a video.
both home-locked 200 '[{"frame": 120, "tap": "bt_next"}, {"frame": 150, "tap": "bt_next"}]' "${offline[@]}"
both gameplay-planets 110 '[{"frame": 60, "tap": "bt_change_planet"}]' --gameplay Earth "${offline[@]}"
both gameplay-skies 110 '[{"frame": 60, "tap": "bt_change_background"}]' --gameplay Earth "${offline[@]}"
both settings 110 '[{"frame": 60, "tap": "bt_setting"}]' --gameplay Earth "${offline[@]}"
both video-not-available 110 '[{"frame": 60, "tap": "bt_weapon_5"}]' --gameplay Earth "${offline[@]}"
both change-weapon 520 '[{"frame": 60, "tap": "bt_weapon_1"}, {"frame": 480, "tap": "bt_weapon_2"}]' \
    --gameplay Earth "${online[@]}"
shot gameplay-4x3 1600x1200 110 '[{"frame": 60, "tap": "bt_weapon_1"}]' --gameplay Earth "${offline[@]}"
