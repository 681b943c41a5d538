#!/usr/bin/env bash
# Builds the static libpng and libjpeg-turbo that the Windows module links (Debian has no MinGW
# packages of them) from Debian's own sources, with the project's MinGW-w64 toolchain, and prints
# the folder they are installed in. Idempotent: the result is cached outside the source tree,
# keyed by this script, the toolchain file and the compiler version, so a second build on the same
# machine reuses it. Needs the packages g++-mingw-w64-x86-64-posix, libz-mingw-w64-dev, dpkg-dev,
# cmake and ninja-build; downloads the sources with apt from a private source list, so the
# system's apt configuration is left as it is.
#
#   cmake/prepare-windows-libraries.sh            prints e.g. ~/.cache/belmara-tonivar/windows-libraries/1a2b3c4d5e6f
#   TONIVAR_WINDOWS_LIBRARIES_CACHE=DIR ...       caches under DIR instead
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
toolchain="$here/mingw-w64-x86_64.cmake"
cache_root=${TONIVAR_WINDOWS_LIBRARIES_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/belmara-tonivar/windows-libraries}

key=$( { cat "$0" "$toolchain" "$here/windows-include/jpeglib.h"; x86_64-w64-mingw32-g++-posix --version; } | sha256sum | cut -c1-12)
prefix="$cache_root/$key"

if [[ -f "$prefix/complete" ]]; then
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache_root"
exec 9>"$cache_root/lock"
flock 9
if [[ -f "$prefix/complete" ]]; then   # built by another run while this one waited
    echo "$prefix"
    exit 0
fi

work=$(mktemp -d "$cache_root/work.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# Debian's sources of the two libraries, through a source list of our own.
. /etc/os-release
mkdir -p apt/lists/partial apt/cache/archives/partial
cat > apt/sources.list <<EOF
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian $VERSION_CODENAME main
EOF
apt_options=(-o "Dir::Etc::SourceList=$work/apt/sources.list" -o "Dir::Etc::SourceParts=$work/apt/none"
             -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache" -o "APT::Sandbox::User=$(id -un)")
apt-get "${apt_options[@]}" -qq update >&2
apt-get "${apt_options[@]}" -qq source libpng1.6 libjpeg-turbo >&2

build() {   # build <source folder> <cmake options...>
    local source=$1
    shift
    cmake -S "$source" -B "build-$(basename "$source")" -G Ninja --toolchain "$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix.new" -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" >&2
    cmake --build "build-$(basename "$source")" --target install >&2
}
rm -rf "$prefix.new"
build "$(find . -maxdepth 1 -type d -name 'libpng1.6-*' | head -n 1)" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF
jpeg_source=$(find . -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
build "$jpeg_source" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
# JUCE's JPEG reader also needs the library's internal header.
cp "$jpeg_source/jpegint.h" "$prefix.new/include/"
# Before windows.h, libjpeg-turbo's Windows jconfig.h leaves out the `boolean` type JUCE uses: a
# jpeglib.h of ours first on the include path declares it and then includes the real one.
mkdir -p "$prefix.new/include-first"
cp "$here/windows-include/jpeglib.h" "$prefix.new/include-first/"

touch "$prefix.new/complete"
rm -rf "$prefix"
mv "$prefix.new" "$prefix"
echo "$prefix"
