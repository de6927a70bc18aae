#!/usr/bin/env bash
# Starts the school service, opens the client pointed at it, and stops the
# service when the client window closes.
set -euo pipefail
BUILD_DIR=${1:-build/release}
LISTEN=${2:-127.0.0.1:8787}

"$BUILD_DIR/server/kitabora-service" --listen "$LISTEN" &
SERVICE_PID=$!
trap 'kill $SERVICE_PID 2>/dev/null || true; wait $SERVICE_PID 2>/dev/null || true' EXIT

# Wait until the service accepts connections (it seeds its database on first start).
for _ in $(seq 1 100); do
  if (exec 3<>"/dev/tcp/${LISTEN%:*}/${LISTEN##*:}") 2>/dev/null; then break; fi
  sleep 0.1
done

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found: running the client under Xvfb." >&2
  xvfb-run -a -s "-screen 0 1600x1000x24" "$BUILD_DIR/client/kitabora"
else
  "$BUILD_DIR/client/kitabora"
fi
