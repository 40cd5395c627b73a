#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the demo need.
# Safe to run again: apt-get skips what is already there. With --tests it also
# installs what only the tests need (the demo does not); with --fuzz, clang and
# its libFuzzer runtime for scripts/fuzz.sh.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev
  libsqlite3-dev sqlite3
  unixodbc unixodbc-dev odbcinst libsqliteodbc
  libsodium-dev
  libzip-dev libxml2-dev libxlsxwriter-dev
  mdbtools mdbtools-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth python3-openpyxl
  fonts-dejavu-core fonts-liberation
)
for option in "$@"; do
  case "$option" in
    # LibreOffice Calc reads the workbooks of the export back in the tests; it,
    # xlwt and Gnumeric's converter also make the .xls files the tests read.
    # The ODBC tests start a PostgreSQL server of their own and reach it
    # through psqlodbc.
    --tests) packages+=(libreoffice-calc-nogui python3-xlwt gnumeric postgresql odbc-postgresql) ;;
    --fuzz) packages+=(clang libclang-rt-14-dev) ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
