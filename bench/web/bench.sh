#!/usr/bin/env bash
# The browser build's figures, printed as a section of docs/performance.md (scripts/bench
# appends it): bench/web/bench.sh [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/../../scripts/deps.sh"

ensure_packages cmake make "${MELQUIZ_WEB_PACKAGES[@]}"
MELQUIZ_TARGET=Melquiz build_melquiz_web build-web >/dev/null
exec /usr/bin/python3 "$MELQUIZ_ROOT/bench/web/bench.py" "$MELQUIZ_ROOT/build-web" "${1:-40}"
