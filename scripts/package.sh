#!/usr/bin/env bash
# Builds the suite as a Release build into build-package/ (or
# $PACKAGE_BUILD_DIR), makes its Debian package with cpack, installs it into
# a scratch folder and checks it: every desktop entry with
# desktop-file-validate, every AppStream metainfo with appstreamcli (offline,
# pedantic: the screenshots' addresses are not fetched), the package with
# lintian (any error or warning fails).
# The package is left in the build folder:
#   sudo apt install ./build-package/save-editor-suite_*.deb
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${PACKAGE_BUILD_DIR:-$root/build-package}"
bash "$root/bootstrap.sh" --package
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DSUITE_WERROR=ON \
      -DSUITE_BUILD_TESTS=OFF -DSUITE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls "$build"/*.deb)"
echo "package: $deb"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
status=0
for entry in "$scratch"/usr/share/applications/*.desktop; do
  desktop-file-validate --no-hints "$entry" || status=1
done
appstreamcli validate --pedantic --no-net --explain "$scratch"/usr/share/metainfo/*.metainfo.xml || status=1
# lintian runs as root only when told to; it reads the package, nothing else.
lintian --allow-root --fail-on error,warning --suppress-tags-from-file "$root/packaging/lintian-overrides" "$deb" ||
  status=1
exit $status
