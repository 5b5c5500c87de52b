#!/bin/sh
# Installs the build in $1 into a DESTDIR and checks what a desktop and a software centre read
# from it. Prints what is wrong and fails.
set -eu
build=$1
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT

DESTDIR=$stage cmake --install "$build" --prefix /usr >"$stage.log" 2>&1 || {
  cat "$stage.log"; rm -f "$stage.log"; exit 1; }
rm -f "$stage.log"
share=$stage/usr/share

for file in usr/bin/ferrybox usr/share/applications/ferrybox.desktop \
            usr/share/icons/hicolor/scalable/apps/ferrybox.svg \
            usr/share/metainfo/io.github.ferrybox.metainfo.xml usr/share/man/man1/ferrybox.1.gz; do
  [ -f "$stage/$file" ] || { echo "not installed: /$file"; exit 1; }
done
[ -x "$stage/usr/bin/ferrybox" ] || { echo "/usr/bin/ferrybox is not executable"; exit 1; }
# The desktop module, where the build has one, lies where the installed executable looks for it.
for module in "$build"/ferrybox-desktop-*.so; do
  [ -e "$module" ] || continue
  from_bin=$(sed -n 's/.*kDesktopModuleDirFromBin\[\] = "\(.*\)";/\1/p' \
    "$build/generated/build_config.h")
  [ -f "$stage/usr/bin/$from_bin/$(basename "$module")" ] ||
    { echo "not installed: the desktop module in /usr/bin/$from_bin"; exit 1; }
done
for size in 16 32 48 256; do
  picture=$share/icons/hicolor/${size}x$size/apps/ferrybox.png
  [ -f "$picture" ] || { echo "no ${size}x$size icon"; exit 1; }
  case $(file -b "$picture") in
    *"PNG image data, $size x $size,"*) ;;
    *) echo "${size}x$size icon: $(file -b "$picture")"; exit 1 ;;
  esac
done

# Any warning counts: desktops differ in what they forgive.
report=$(desktop-file-validate "$share/applications/ferrybox.desktop" 2>&1) || true
[ -z "$report" ] || { echo "$report"; exit 1; }
grep -qx 'Exec=ferrybox /SETUP' "$share/applications/ferrybox.desktop" ||
  { echo "the menu entry does not open the settings window"; exit 1; }
appstreamcli validate --no-net "$share/metainfo/io.github.ferrybox.metainfo.xml"

# The manual page formats without a warning.
warnings=$(zcat "$share/man/man1/ferrybox.1.gz" | preconv | groff -man -Tutf8 -ww -z 2>&1) || true
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }
for section in "RUN MODES" "FILES" "SETTINGS" "EXIT STATUS"; do
  zcat "$share/man/man1/ferrybox.1.gz" | grep -qx ".SH $section" ||
    { echo "the manual page has no $section section"; exit 1; }
done
echo "installed tree is valid"
