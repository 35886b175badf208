#!/usr/bin/env bash
# The Debian package as a user gets it: builds it from a build folder with CPack, unpacks it with
# dpkg -x into a fresh root outside the source and build trees, and runs the unpacked program
# there with a clean environment. Checks that it reports its version, draws a screenshot, finds
# its assets in the unpacked share/skyrace (and, with those moved away, finds none: it reads
# neither the tree it was built in nor a built-in path), that the package declares the shared
# libraries it needs, and that its menu entry and AppStream file validate.
#   scripts/check_package.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/skyrace-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check_package: $*" >&2
  exit 1
}

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; fail "cpack failed"; }
debs=("$work"/out/*.deb)
[ -f "${debs[0]}" ] || fail "no .deb made"
deb=${debs[0]}
echo "check_package: $(basename "$deb"), $(stat -c %s "$deb") bytes"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libepoxy0 libstdc++6 fonts-wqy-microhei; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

root="$work/root"
dpkg -x "$deb" "$root"
app=org.skyrace.Skyrace
for f in usr/games/skyrace usr/lib/skyrace/libskyrace_window.so usr/share/skyrace/localisation.json \
  usr/share/applications/$app.desktop usr/share/metainfo/$app.metainfo.xml \
  usr/share/icons/hicolor/256x256/apps/$app.png usr/share/man/man6/skyrace.6 \
  usr/share/doc/skyrace/copyright; do
  [ -e "$root/$f" ] || fail "the package lacks /$f"
done

# The unpacked program, started the way the menu starts it: by its name on the PATH, from a
# folder of its own, with nothing of the build's environment.
mkdir -p "$work/home" "$work/run"
cd "$work/run"
run() {
  env -i PATH="$root/usr/games:/usr/bin:/bin" HOME="$work/home" LANG=C.UTF-8 \
    SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy skyrace "$@"
}
version=$(run --version) || fail "--version failed"
[ "$version" = "skyrace $(dpkg-deb -f "$deb" Version)" ] || fail "--version says '$version'"
run --screenshot "$work/shot.png" --size 320x240 2>"$work/shot.log" ||
  { cat "$work/shot.log" >&2; fail "--screenshot failed"; }
[ "$(head -c 8 "$work/shot.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
  fail "--screenshot wrote no PNG"

# The match's texts come from the assets; without them the program says it found none.
printf 'tree\nquit\n' >"$work/tree.script"
run --match --script "$work/tree.script" >/dev/null 2>"$work/with.log" ||
  { cat "$work/with.log" >&2; fail "a scripted match failed"; }
grep -q "no assets folder" "$work/with.log" && fail "the unpacked program found no assets"
[ -e "$work/home/.local/share/skyrace/preferences.sqlite3" ] ||
  fail "no preferences in the user's data folder"
mv "$root/usr/share/skyrace" "$work/moved-assets"
run --match --script "$work/tree.script" >/dev/null 2>"$work/without.log" || true
grep -q "no assets folder" "$work/without.log" ||
  fail "with its assets moved away the program still found some (outside its own tree)"
mv "$work/moved-assets" "$root/usr/share/skyrace"

desktop-file-validate "$root/usr/share/applications/$app.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --explain "$root/usr/share/metainfo/$app.metainfo.xml" ||
  fail "appstreamcli validate"
echo "check_package: ok"
