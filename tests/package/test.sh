#!/usr/bin/env bash
# The Debian package as a user meets it: built, linted, installed with apt,
# started from /usr/bin until the dashboard shows, reinstalled, purged,
# installed at a lower version and upgraded, and purged again. Nothing of it
# may stay in /usr, and the user's data must come through byte for byte.
# Installs into this machine's /usr: needs root or sudo.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=(); [ "$(id -u)" -eq 0 ] || root=(sudo)
app_id=org.tallybookapp.desktop.Tallybook

if dpkg-query -W -f='${Status}\n' tallybook 2>/dev/null | grep -qv not-installed; then
  echo "tallybook is already installed on this machine: remove it first"
  exit 1
fi

work=$(mktemp -d)
chmod 755 "$work"  # apt reads local packages as its own unprivileged user
installed=no
cleanup() {
  [ "$installed" = no ] || apt_get purge tallybook || true
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
check() {  # check <description> <expected> <actual>
  if [ "$2" == "$3" ]; then echo "ok: $1"; else echo "FAILED: $1: expected '$2', got '$3'"; failures=$((failures + 1)); fi
}

apt_get() {  # apt_get <arguments>: as root, waiting for another apt to finish
  "${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@" >"$work/apt.log" 2>&1 ||
    { cat "$work/apt.log"; return 1; }
}
installed_version() { dpkg-query -W -f='${Status} ${Version}' tallybook 2>/dev/null || true; }

started=$SECONDS
scripts/package.sh
deb=$(ls build/tallybook_*.deb)
version=$(dpkg-deb -f "$deb" Version)
echo "package: $deb, $(stat -c %s "$deb") bytes"
cp "$deb" "$work/"
deb=$(basename "$deb")

# Lint what the package holds, under the names it installs them by.
dpkg-deb -x "$work/$deb" "$work/contents"
lintian --fail-on error,warning --info "$work/$deb" && status=0 || status=$?
check "lintian finds no error or warning" 0 "$status"
appstreamcli validate-tree --no-net --strict "$work/contents" && status=0 || status=$?
check "appstreamcli finds nothing above pedantic" 0 "$status"
desktop-file-validate "$work/contents/usr/share/applications/$app_id.desktop" && status=0 || status=$?
check "desktop-file-validate passes" 0 "$status"

# Depends must come from the executable's libraries, else apt would install it
# on a machine that cannot run it.
depends=" $(dpkg-deb -f "$work/$deb" Depends | sed 's/ ([^)]*)//g; s/,//g') "
check "Depends names the package of every library the executable needs" "" \
  "$(readelf -d "$work/contents/usr/bin/tallybook" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | while read -r soname; do
    owner=$(dpkg -S "*/$soname" 2>/dev/null | head -n1 | cut -d: -f1)
    [[ "$depends" == *" $owner "* ]] || echo "$soname"
  done)"

newest_release=$(grep -o -m1 '<release version="[^"]*"' "$work/contents/usr/share/metainfo/$app_id.metainfo.xml" | cut -d'"' -f2)
zcat "$work/contents/usr/share/doc/tallybook/changelog.gz" >"$work/changelog"
while read -r place found; do
  check "the version in $place is the package's" "$version" "$found"
done <<EOF
metainfo $newest_release
changelog $(dpkg-parsechangelog -l "$work/changelog" -S Version)
package.json $(node -p 'require("./package.json").version')
host_config.hpp $(grep -o -m1 'version = "[^"]*"' src/core/host_config.hpp | cut -d'"' -f2)
EOF

# The package's own paths, and what /usr held before it came.
dpkg-deb --fsys-tarfile "$work/$deb" | tar -t | sed 's|^\./|/|; s|/$||' | grep -v '^/\?$' >"$work/paths"
find /usr -xdev | sort >"$work/usr.before"
# Icons for Windows and macOS, and the window icon's raw pixels (compiled in), have no use here.
check "the package ships only what Linux uses" "" "$(grep -E '\.(ico|icns|rgba)$' "$work/paths" || true)"

install_package() {  # install_package <package file> [apt-get options]: the way a user would, from its folder
  local file=$1
  shift
  (cd "$work" && apt_get install "$@" "./$file")
}

home=$work/home
mkdir "$home"
data_digest() { (cd "$home" && find . -printf '%p %s %m %T@\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum); }

installed=yes
install_package "$deb"
check "installed at $version" "install ok installed $version" "$(installed_version)"
check "the man page is found" /usr/share/man/man1/tallybook.1.gz "$(man -w tallybook 2>/dev/null)"
dbus-run-session -- tests/host/on_virtual_display.sh tests/package/dashboard_check.sh /usr/bin/tallybook "$home" 2>/dev/null && status=0 || status=$?
check "the installed app starts on the dashboard and quits" 0 "$status"
sleep 1  # the web processes finish their last writes
check "the app left records in its data folder" yes \
  "$([ -n "$(ls -A "$home/.local/share/$app_id" 2>/dev/null)" ] && echo yes || echo no)"
data_digest >"$work/data.before"
data_untouched() { data_digest | cmp -s - "$work/data.before" && echo yes || echo no; }

install_package "$deb" --reinstall
check "reinstalled at $version" "install ok installed $version" "$(installed_version)"
check "the user's data is untouched by a reinstall" yes "$(data_untouched)"

apt_get purge tallybook
check "purged" "" "$(installed_version | grep -v not-installed || true)"
check "the user's data is untouched by a purge" yes "$(data_untouched)"

# The same contents under a lower version stand in for an older release.
lower=tallybook_${version}~older_$(dpkg-deb -f "$work/$deb" Architecture).deb
dpkg-deb -R "$work/$deb" "$work/lower"
sed -i "s/^Version: .*/Version: $version~older/" "$work/lower/DEBIAN/control"
dpkg-deb --root-owner-group -b "$work/lower" "$work/$lower" >/dev/null
install_package "$lower"
check "installed at the lower version" "install ok installed $version~older" "$(installed_version)"
install_package "$deb"
check "upgraded to $version" "install ok installed $version" "$(installed_version)"
check "the user's data is untouched by an upgrade" yes "$(data_untouched)"

apt_get purge tallybook
installed=no
check "purged after the upgrade" "" "$(installed_version | grep -v not-installed || true)"
check "the user's data is untouched by the last purge" yes "$(data_untouched)"
check "none of the package's files is left" "" \
  "$(while read -r path; do [ -d "$path" ] || [ ! -e "$path" ] || echo "$path"; done <"$work/paths")"
# Anything new in /usr that no installed package owns was left behind.
find /usr -xdev | sort >"$work/usr.after"
check "nothing new is left in /usr" "" \
  "$(comm -13 "$work/usr.before" "$work/usr.after" | while read -r path; do dpkg -S "$path" >/dev/null 2>&1 || echo "$path"; done)"

echo "package test: $((SECONDS - started)) s"
if ((failures)); then echo "$failures package check(s) failed"; exit 1; fi
echo "all package checks passed"
