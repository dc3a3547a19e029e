# Shared by run.sh and the test scripts: install missing Debian packages, then configure and build.
# Usage: source it (with MORVEK_TOP set), then call morvek_build <build-dir> [cmake args...]
# MORVEK_JOBS caps the build's and the tests' parallel jobs (default: one a core).

MORVEK_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libepoxy-dev libegl-dev libgl1-mesa-dri
  nlohmann-json3-dev libstb-dev libopenal-dev libbullet-dev
  libgtest-dev libgmock-dev libbenchmark-dev fonts-dejavu-core fonts-ebgaramond-extra espeak-ng
  xvfb xdotool
)

morvek_install_packages() {
  local missing=()
  for p in "${MORVEK_PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}

morvek_jobs() {
  echo "${MORVEK_JOBS:-$(nproc)}"
}

morvek_build() {
  local dir="$1"; shift
  cmake -S "$MORVEK_TOP" -B "$dir" -G Ninja "$@"
  cmake --build "$dir" --parallel "$(morvek_jobs)"
}

# No display here (CI): render offscreen, mix audio into nothing, let virtual pads talk.
morvek_headless_env() {
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export SDL_VIDEODRIVER=offscreen
    export ALSOFT_DRIVERS=null
    export SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS=1
  fi
}
