#!/usr/bin/env bash
# Installs what building, running and testing tarnwick needs on a Debian machine, once.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake pkg-config
  libgtk-3-dev libwebkit2gtk-4.1-dev libbrotli-dev rapidjson-dev libglib2.0-dev shared-mime-info
  googletest libgtest-dev libbenchmark-dev
  xvfb xauth webkit2gtk-driver python3-selenium python3-pytest
  xdg-utils fd-find brotli xdotool x11-utils python3-gi gir1.2-gtk-3.0
  clang libclang-rt-14-dev
  dpkg-dev desktop-file-utils appstream lintian xclip libglib2.0-bin dbus-daemon file
  nodejs npm
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
# node and npm may come from outside Debian's packages; only ask for them when absent.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs/}")
  missing=("${missing[@]/npm/}")
fi
read -ra missing <<<"${missing[*]}"

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_prefix=()
  if [ "$(id -u)" -ne 0 ]; then sudo_prefix=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_prefix[@]}" apt-get update -q
  "${sudo_prefix[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ -f ui/package-lock.json ]; then
  if [ ! -d ui/node_modules ] || [ ui/package-lock.json -nt ui/node_modules/.package-lock.json ]; then
    echo "setup: npm ci in ui/"
    (cd ui && npm ci --no-audit --no-fund)
  fi
fi
