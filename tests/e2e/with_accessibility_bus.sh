#!/usr/bin/env bash
# Runs a widget test program on a private X display with a session bus and the accessibility
# bus, on the X platform with Qt's AT-SPI bridge switched on: there the program's accessibility
# events are sent, and a test can record them. (The offscreen platform has no bridge, and Qt
# drops every event while no bridge is active.)
# usage: with_accessibility_bus.sh <test program> [arguments...]
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"

program=$(realpath "$1")
shift
session=$(mktemp -d)
export XDG_RUNTIME_DIR="$session/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
export XDG_STATE_HOME="$session/state"
start_display 1024x768
start_accessibility_bus
status=0
QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 "$program" "$@" || status=$?
exit "$status"
