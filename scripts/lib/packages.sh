# Sourced by the scripts that need Debian packages.
#
# install_missing WHO [APT-GET OPTION...] PACKAGE...
# Installs with apt-get (as root, else through sudo) those of the packages that are not installed
# yet, and says so as WHO; does nothing when all are there. A package of a foreign architecture
# ("wine32:i386") has that architecture added first.
install_missing() {
  local who=$1
  shift
  local options=() missing=() package
  while (($#)) && [[ $1 == -* ]]; do
    options+=("$1")
    shift
  done
  for package in "$@"; do
    dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
  done
  ((${#missing[@]})) || return 0
  echo "$who: installing ${missing[*]}"
  local sudo=""
  [[ $(id -u) -ne 0 ]] && sudo=sudo
  for package in "${missing[@]}"; do
    [[ $package == *:* ]] || continue
    local architecture=${package#*:}
    if ! dpkg --print-foreign-architectures | grep -qx "$architecture"; then
      $sudo dpkg --add-architecture "$architecture"
    fi
  done
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${options[@]}" "${missing[@]}" >/dev/null
}
