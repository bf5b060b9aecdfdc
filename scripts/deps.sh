# Sourced by scripts/run and scripts/test: installs the Debian packages the build needs, only when missing.
ORVEL_PACKAGES=(
  cmake ninja-build g++ ccache pkg-config
  qt6-base-dev qtkeychain-qt6-dev libsqlite3-dev sqlite3 nlohmann-json3-dev libgumbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev tzdata
  fonts-noto-core fonts-noto-color-emoji
)
# What only the tests need: a display server of their own with a window manager, a second
# clipboard client, a pointer and keyboard driven through the display, and the tools that read
# exported PDF files back.
ORVEL_TEST_PACKAGES=(xvfb openbox xclip xdotool xauth poppler-utils qpdf)
# The sync transport's HTTPS client and TLS, and the sync server the tests talk to.
ORVEL_PACKAGES+=(libcurl4-openssl-dev libssl-dev libcpp-httplib-dev)
# Qt's own texts (the file dialogs' labels and buttons) in Turkish.
ORVEL_PACKAGES+=(qt6-translations-l10n)

# orvel_install_missing [extra packages...]: ORVEL_PACKAGES and the extra ones.
orvel_install_missing() {
  local missing=()
  for package in "${ORVEL_PACKAGES[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# orvel_build <build dir> [--target <target>] [cmake options...]: every target unless one is named.
orvel_build() {
  local build_dir="$1"
  shift
  local target=()
  if [ "${1:-}" = "--target" ]; then
    target=(--target "$2")
    shift 2
  fi
  cmake -S "$ORVEL_ROOT" -B "$build_dir" -G Ninja "$@" >/dev/null
  cmake --build "$build_dir" "${target[@]}" --parallel "$(nproc)"
}
