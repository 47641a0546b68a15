#!/usr/bin/env bash
# Builds the Debian package (cpack) and installs it into a clean Debian 12 root made with
# debootstrap, then runs the installed programs there through chroot: orvane-console --version
# and --show-settings, the click-to-call registration (pemba-call --register), and checks that
# every library the programs link or open at run time is there.
#
#   scripts/check-package.sh [BUILD_DIR]      (default build; needs root and deb.debian.org)
#
# The clean root is cached as a tarball in BUILD_DIR/package-check/ so later runs skip
# debootstrap. Mounts live in a private mount namespace and are also unmounted on exit.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-${ORVANE_BUILD_DIR:-build}}
mirror=${DEBIAN_MIRROR:-http://deb.debian.org/debian}
cache="$build/package-check"

if [ "$(id -u)" != 0 ]; then
    echo "check-package: needs root (debootstrap, chroot, mounts)" >&2
    exit 77
fi
for tool in debootstrap cpack chroot unshare dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "check-package: $tool is missing" >&2; exit 77; }
done
started=$(date +%s)
step() { echo "check-package: [$(($(date +%s) - started)) s] $*"; }

step "building the package"
cmake --build "$build" --parallel "$(nproc)" >/dev/null
rm -f "$build"/orvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/orvane_*.deb)
dpkg-deb --info "$deb" | sed -n 's/^ *\(Depends\|Recommends\):/check-package:   &/p'

mkdir -p "$cache"
base="$cache/bookworm-minbase.tar"
if [ ! -s "$base" ]; then
    step "debootstrap bookworm (minbase) from $mirror"
    fresh=$(mktemp -d "$cache/debootstrap.XXXXXX")
    chmod 755 "$fresh"  # the root folder of a system: apt's own user must get through it
    debootstrap --variant=minbase bookworm "$fresh" "$mirror" >"$cache/debootstrap.log" 2>&1 || {
        echo "check-package: debootstrap failed, see $cache/debootstrap.log" >&2
        rm -rf --one-file-system "$fresh"
        exit 1
    }
    tar -C "$fresh" -cf "$base.part" . && mv "$base.part" "$base"
    rm -rf --one-file-system "$fresh"
fi

root=$(mktemp -d "$cache/root.XXXXXX")
chmod 755 "$root"
cleanup() {
    # Nothing is removed while anything is still mounted below the root.
    if grep -q " $(realpath "$root")/" /proc/self/mounts; then
        umount -R -l "$root/proc" 2>/dev/null || true
    fi
    if grep -q " $(realpath "$root")/" /proc/self/mounts; then
        echo "check-package: mounts left below $root; not removing it" >&2
        return
    fi
    rm -rf --one-file-system "$root"
}
trap cleanup EXIT
tar -C "$root" -xf "$base"
cp "$deb" "$root/tmp/orvane.deb"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"

step "installing $(basename "$deb") into the clean root"
# The private mount namespace takes its /proc mount with it when it ends.
unshare --mount --propagation private bash -euo pipefail -c '
    root=$1
    mount -t proc proc "$root/proc"
    trap "umount -l \"$root/proc\"" EXIT
    in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
    in_root apt-get -q update >/dev/null
    in_root env DEBIAN_FRONTEND=noninteractive apt-get -q install -y /tmp/orvane.deb \
        >/tmp/check-package-apt.log 2>&1 || { tail -30 /tmp/check-package-apt.log; exit 1; }
    echo "check-package: orvane-console --version: $(in_root orvane-console --version)"
    settings=$(in_root orvane-console --show-settings)
    grep -qx "BROWSEINFO.xml_url=http://127.0.0.1:18080/xml" <<<"$settings"
    echo "check-package: orvane-console --show-settings reads the installed profile"
    in_root pemba-call --register
    classes="$root/root/.config/orvane/registry/HKEY_CLASSES_ROOT.reg"
    grep -q "/usr/lib/orvane/libpemba.so" "$classes"
    echo "check-package: pemba registered: $(sed -n "/InprocServer32\]/{n;p;q}" "$classes")"
    in_root ldd /usr/bin/orvane | { ! grep "not found"; }
    # Opened at run time, so ldd cannot see them.
    libraries=$(in_root ldconfig -p)
    for so in libcurl.so.4 libpulse.so.0 libpulse-simple.so.0; do
        grep -q "$so " <<<"$libraries" || { echo "check-package: $so is missing"; exit 1; }
    done
' bash "$root"
step "the package installs and runs on a clean Debian 12"
