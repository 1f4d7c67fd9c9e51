# The static programs' architectures and their facts, in one place; sourced
# by scripts/libs, build-static, package, install-deps and tests/static/proofs.sh. An
# architecture is named as the program's file and its preset are
# ("x86_64", "aarch64", "armv7"); its toolchain file,
# cmake/linux-<arch>.cmake, names its triplet and Debian architecture, and
# they are read from there.
# shellcheck shell=bash

MORVANE_ARCHES=(x86_64 aarch64 armv7)

# Debian's GNU triplet (the cross tools' prefix and the libraries' folder),
# and Debian's name (for packages and .debs).
declare -A ARCH_TRIPLET=() ARCH_DEB=()
for arch in "${MORVANE_ARCHES[@]}"; do
  toolchain="$(dirname "${BASH_SOURCE[0]}")/../../cmake/linux-$arch.cmake"
  ARCH_TRIPLET[$arch]=$(sed -n 's/^set(MORVANE_TRIPLET \(.*\))$/\1/p' "$toolchain")
  ARCH_DEB[$arch]=$(sed -n 's/^set(MORVANE_DEB_ARCH \(.*\))$/\1/p' "$toolchain")
  if [ -z "${ARCH_TRIPLET[$arch]}" ] || [ -z "${ARCH_DEB[$arch]}" ]; then
    echo "arches.sh: $toolchain names no MORVANE_TRIPLET or MORVANE_DEB_ARCH" >&2
    exit 1
  fi
done
unset arch toolchain
# The emulator that runs it on an x86-64 machine; none for x86-64 itself.
declare -A ARCH_QEMU=([x86_64]="" [aarch64]=qemu-aarch64-static [armv7]=qemu-arm-static)
# How `file` names its machine.
declare -A ARCH_FILE=([x86_64]="x86-64" [aarch64]="ARM aarch64" [armv7]="ARM, EABI5")
# Its name in tests/static/android-app-syscalls/.
declare -A ARCH_SYSCALLS=([x86_64]=x86_64 [aarch64]=arm64 [armv7]=arm)

# The architecture of a Debian name (arm64 -> aarch64), or nothing.
arch_of_deb() {
  local arch
  for arch in "${MORVANE_ARCHES[@]}"; do
    [ "${ARCH_DEB[$arch]}" != "$1" ] || echo "$arch"
  done
}
