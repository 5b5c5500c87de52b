# Debian packages ferrybox needs to build, test and demo; sourced by the scripts.
FERRYBOX_PACKAGES=(
  cmake g++ make pkg-config
  libgtest-dev libgmock-dev
  libcurl4-openssl-dev libsodium-dev
  qt6-base-dev qt6-svg-dev
  python3 python3-pyftpdlib python3-openssl python3-aiosmtpd
  openssl minisign curl
  vsftpd openssh-server
  clang-format clang-tools-14
  xvfb xauth trayer x11-utils xdotool
  desktop-file-utils appstream librsvg2-bin dpkg-dev file groff-base
  qt6-translations-l10n dunst dbus-x11
)

# Installs what is missing, and only that; apt-get needs root.
ferrybox_install_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
