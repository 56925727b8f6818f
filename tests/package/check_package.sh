#!/usr/bin/env bash
# Builds the Debian package with cpack, unpacks it into a scratch root with dpkg -x and
# checks what a desktop needs from it: the programs, the templates where the program looks
# for them, a valid desktop entry and AppStream file, the icon, the manual page and the
# dependencies on Debian's Qt and Firebird.
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
debs=("$scratch"/out/keta-lactora_*.deb)
[ -f "${debs[0]}" ] || fail "no keta-lactora_*.deb"
deb=${debs[0]}
root="$scratch/root"
dpkg -x "$deb" "$root"

for f in usr/bin/lactora usr/bin/lactora-setup; do
  [ -x "$root/$f" ] || fail "$f missing or not executable"
done
for t in 1 2 3 4 5 6 7 8 Alis_Fisi Satis_Fisi Tahsilat_Makbuzu Tediye_Makbuzu Toplu_Alis_Fisi Degisiklik_Gecmisi; do
  [ -s "$root/usr/share/keta-lactora/Rapor/$t.fr3" ] || fail "template $t.fr3 missing"
done
app=com.ketayazilim.Lactora
desktop="$root/usr/share/applications/$app.desktop"
metainfo="$root/usr/share/metainfo/$app.metainfo.xml"
[ -f "$desktop" ] || fail "desktop entry missing"
[ -f "$metainfo" ] || fail "AppStream file missing"
[ -s "$root/usr/share/icons/hicolor/scalable/apps/$app.svg" ] || fail "icon missing"
[ -s "$root/usr/share/man/man1/lactora.1.gz" ] || fail "manual page missing"
[ -s "$root/usr/share/doc/keta-lactora/kilavuz.html" ] || fail "user guide missing"
[ -x "$root/usr/share/keta-lactora/firebird-keep-icu.sh" ] || fail "server script missing"
desktop-file-validate "$desktop" || fail "desktop-file-validate"
grep -qx 'Categories=Office;Finance;' "$desktop" || fail "desktop categories"
grep -qx 'Exec=lactora' "$desktop" || fail "desktop Exec"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli validate"
# The manual page renders without warnings.
zcat "$root/usr/share/man/man1/lactora.1.gz" | groff -k -man -Tutf8 -ww -z 2>"$scratch/man.err" || fail "manual page"
[ ! -s "$scratch/man.err" ] || { cat "$scratch/man.err"; fail "manual page warnings"; }

depends=$(dpkg-deb -f "$deb" Depends)
for p in libqt6widgets6 libqt6printsupport6 qt6-qpa-plugins qt6-translations-l10n libfbclient2 firebird3.0-server-core libsodium23 libzint2.11; do
  grep -q "\b$p\b" <<<"$depends" || fail "Depends lacks $p: $depends"
done
[ "$(dpkg-deb -f "$deb" Package)" = keta-lactora ] || fail "package name"
# Nothing beside the programs that a user would have to write to.
if find "$root/usr/bin" -mindepth 1 -not -name 'lactora*' | grep -q .; then fail "stray files in /usr/bin"; fi
# Started as from the desktop menu, the unpacked program keeps its installation in the user's
# folder, with the package's templates copied there, and waits in its first-start wizard.
home="$scratch/home"
mkdir -p "$home"
HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=offscreen "$root/usr/bin/lactora" \
  >"$scratch/run.log" 2>&1 &
pid=$!
for _ in $(seq 300); do
  [ -s "$home/.config/keta-lactora/Rapor/Toplu_Alis_Fisi.fr3" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
running=0
kill -0 "$pid" 2>/dev/null && running=1
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
[ "$running" = 1 ] || { cat "$scratch/run.log"; fail "the program ended at its start"; }
[ -s "$home/.config/keta-lactora/Rapor/Toplu_Alis_Fisi.fr3" ] || fail "templates not copied to the user's folder"
[ ! -e "$root/usr/bin/Ayarlar" ] || fail "settings written beside the program"
echo "OK $(basename "$deb")"
