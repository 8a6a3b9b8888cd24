#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Debian package: cpack builds vantorel_<version>_<arch>.deb with the libraries' packages
# as its dependencies, lintian finds no error in it, and (as root, where no vantorel package is
# installed yet) apt-get installs it, both programs start from /usr/bin, and it is removed.
# Status 77 (skipped) when only the installing could not be tried.
set -euo pipefail
build=$1
work=$(mktemp -d)
installed=
cleanup() {
  if [ -n "$installed" ]; then apt-get remove --purge -y -qq -o DPkg::Lock::Timeout=120 vantorel >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

version=$("$build/bin/vantorel-convert" --version | cut -d' ' -f2)
package=$work/vantorel_${version}_$(dpkg --print-architecture).deb
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
[ -f "$package" ] || fail "no $(basename "$package"): $(ls "$work")"
depends=$(dpkg-deb -f "$package" Depends)
for library in libc6 libenca0 libqt6widgets6 libhunspell; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
recommends=$(dpkg-deb -f "$package" Recommends)
grep -q "hunspell-ru" <<<"$recommends" || fail "Recommends lacks hunspell-ru: $recommends"
listing=$(dpkg-deb -c "$package" | awk '{print $6}')
for file in ./usr/bin/vantorel ./usr/bin/vantorel-convert ./usr/share/vantorel/helpfor.rtf \
  ./usr/share/man/man1/vantorel-convert.1.gz ./usr/share/doc/vantorel/copyright \
  ./usr/share/doc/vantorel/changelog.gz ./usr/share/applications/vantorel.desktop \
  ./usr/share/metainfo/org.vantorel.Vantorel.metainfo.xml; do
  grep -qx "$file" <<<"$listing" || fail "the package lacks $file"
done

if command -v lintian >/dev/null; then
  report=$(lintian --tag-display-limit 0 "$package" 2>&1 | grep -v 'root privileges' || true)
  [ -z "$report" ] || echo "lintian: $report"
  grep -q '^E:' <<<"$report" && fail "lintian reports errors"
else
  echo "lintian is not installed: not checked"
fi

if [ "$(id -u)" -ne 0 ] || ! command -v apt-get >/dev/null; then
  echo "SKIP: installing the package needs root"
  exit 77
fi
if dpkg -s vantorel >/dev/null 2>&1; then
  echo "SKIP: a vantorel package is installed already; it is left alone"
  exit 77
fi
installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq -o DPkg::Lock::Timeout=120 --no-install-recommends "$package" \
  >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get install failed"; }
files=$(dpkg -L vantorel)
for file in /usr/bin/vantorel /usr/bin/vantorel-convert /usr/share/vantorel/about.rtf \
  /usr/share/vantorel/helpfor.rtf /usr/share/vantorel/abouthtml.rtf \
  /usr/share/man/man1/vantorel.1.gz /usr/share/bash-completion/completions/vantorel-convert; do
  grep -qx "$file" <<<"$files" || fail "dpkg -L lacks $file"
done
[ "$(/usr/bin/vantorel-convert --version)" = "vantorel-convert $version" ] || fail "installed --version"
if command -v man >/dev/null; then
  for page in vantorel vantorel-convert; do
    [ "$(man -w "$page" 2>/dev/null)" = "/usr/share/man/man1/$page.1.gz" ] || fail "man -w $page: $(man -w "$page" 2>&1)"
  done
fi
printf 'Текст.\r\n' | iconv -f UTF-8 -t CP1251 | /usr/bin/vantorel-convert html | grep -qi '<html>' ||
  fail "the installed vantorel-convert makes no page"
# The desktop program on Qt's offscreen platform: it runs until it is told to end.
mkdir "$work/home"
HOME=$work/home QT_QPA_PLATFORM=offscreen /usr/bin/vantorel >"$work/vantorel.log" 2>&1 &
pid=$!
sleep 2
kill -0 "$pid" 2>/dev/null || { cat "$work/vantorel.log"; fail "the installed vantorel did not stay up"; }
kill -TERM "$pid"
wait "$pid" || fail "the installed vantorel ended with status $?"
[ -f "$work/home/.config/Vantorel/vtrl.ini" ] || fail "the installed vantorel kept no settings in HOME"

apt-get remove --purge -y -qq -o DPkg::Lock::Timeout=120 vantorel >/dev/null 2>&1 || fail "apt-get remove failed"
installed=
dpkg -s vantorel >/dev/null 2>&1 && fail "still installed after the removal"
[ ! -e /usr/bin/vantorel-convert ] || fail "/usr/bin/vantorel-convert stayed"
echo "the package builds, installs, runs and goes"
