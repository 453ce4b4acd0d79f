#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package, installs it with apt into a clean Debian 12 (bookworm) root made by
# debootstrap from the archive this machine's apt uses, runs the installed program there
# (`--selftest`, `--help`, `--version`), removes it again, and checks the package with lintian.
#
#   bash scripts/package-test.sh [--build DIR] [--no-build] [--keep]
#
# --build DIR: the configured build tree (default: build). --no-build: use it as it is (the test
# suite passes this). --keep: leave the root in place for a look afterwards.
# Needs root (debootstrap, chroot) and the archive's network. The debootstrapped root and the
# packages apt fetched are kept under ${XDG_CACHE_HOME:-~/.cache}/sorrelwick-package-test, so only
# the first run downloads the base system. Exit status 0 when everything passed, 77 when not run
# as root, 1 otherwise.
set -euo pipefail

build=build
do_build=1
keep=0
while [[ $# -gt 0 ]]; do
    case "$1" in
    --build) build="$2"; shift 2 ;;
    --no-build) do_build=0; shift ;;
    --keep) keep=1; shift ;;
    *) echo "package-test: unknown argument $1" >&2; exit 1 ;;
    esac
done
cd "$(dirname "$0")/.."
build="$(cd "$build" && pwd)"

if [[ "$(id -u)" -ne 0 ]]; then
    echo "package-test: needs root for debootstrap and chroot; not run" >&2
    exit 77
fi
for tool in debootstrap lintian cpack dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "package-test: $tool is missing (run scripts/deps.sh)" >&2; exit 1; }
done

suite=bookworm
say() { printf '== %s\n' "$*"; }
fail() { printf 'package-test: FAIL: %s\n' "$*" >&2; exit 1; }
# A failed check that lets the remaining ones run; the exit status reports it at the end.
failed=0
failed_check() { printf 'package-test: FAIL: %s\n' "$*" >&2; failed=$((failed + 1)); }

# The archive this machine's apt uses for $suite (and for its updates and security suites), from
# one-line and deb822 sources alike. MIRROR overrides the main one.
archive_for() {
    local wanted="$1"
    {
        cat /etc/apt/sources.list 2>/dev/null || true
        for f in /etc/apt/sources.list.d/*.list; do [[ -e "$f" ]] && cat "$f"; done
    } | awk -v s="$wanted" '$1 == "deb" { line = $0; sub(/\[[^]]*\][ \t]*/, "", line); split(line, f, /[ \t]+/)
                                          if (f[3] == s) { print f[2]; exit } }'
    for f in /etc/apt/sources.list.d/*.sources; do
        [[ -e "$f" ]] || continue
        awk -v s="$wanted" '
            BEGIN { RS = ""; FS = "\n" }
            {
                types = ""; uris = ""; suites = ""
                for (n = 1; n <= NF; n++) {
                    if ($n ~ /^Types:/) types = $n
                    if ($n ~ /^URIs:/) uris = $n
                    if ($n ~ /^Suites:/) suites = $n
                }
                sub(/^[^:]*:[ \t]*/, "", uris); split(uris, u, /[ \t]+/)
                if (types ~ /(^|[ \t])deb([ \t]|$)/ && (" " suites " ") ~ ("[ \t]" s "[ \t]")) { print u[1]; exit }
            }' "$f"
    done | head -n 1
}
mirror="${MIRROR:-$(archive_for "$suite" | head -n 1)}"
updates="$(archive_for "$suite-updates" | head -n 1)"
security="$(archive_for "$suite-security" | head -n 1)"
[[ -n "$mirror" ]] || fail "no archive for $suite in /etc/apt/sources.list*; set MIRROR"
say "archive: $mirror${updates:+, updates from $updates}${security:+, security from $security}"

cache="${XDG_CACHE_HOME:-$HOME/.cache}/sorrelwick-package-test"
mkdir -p "$cache/archives"
key="$(printf '%s\n' "$suite" "$mirror" "$updates" "$security" | md5sum | cut -c1-12)"
base="$cache/$suite-$key.tar"

work="$(mktemp -d /tmp/sorrelwick-package-test.XXXXXX)"
root="$work/root"
cleanup() {
    local rc=$?
    if mountpoint -q "$root/proc" 2>/dev/null; then umount "$root/proc" || umount -l "$root/proc"; fi
    if [[ $keep -eq 1 ]]; then
        echo "package-test: root kept in $root"
    elif ! mountpoint -q "$root/proc" 2>/dev/null; then
        rm -rf --one-file-system "$work"
    fi
    exit $rc
}
trap cleanup EXIT

# 1. The package.
if [[ $do_build -eq 1 ]]; then
    say "building"
    cmake --build "$build" -j4
fi
say "packing"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/deb/*.deb)
[[ ${#debs[@]} -eq 1 && -f "${debs[0]}" ]] || fail "expected one .deb in $work/deb"
deb="${debs[0]}"
say "package: $(basename "$deb")"

# 2. A clean root: debootstrapped once, then unpacked from the cached tarball.
(
    flock 9
    if [[ ! -s "$base" ]]; then
        say "debootstrapping $suite from $mirror (once; kept in $base)"
        fresh="$work/fresh"
        debootstrap --variant=minbase "$suite" "$fresh" "$mirror" >"$work/debootstrap.log" 2>&1 ||
            { tail -n 30 "$work/debootstrap.log"; fail "debootstrap failed (log: $work/debootstrap.log)"; }
        {
            echo "deb $mirror $suite main"
            [[ -n "$updates" ]] && echo "deb $updates $suite-updates main"
            [[ -n "$security" ]] && echo "deb $security $suite-security main"
        } >"$fresh/etc/apt/sources.list"
        rm -f "$fresh"/var/cache/apt/archives/*.deb
        tar -C "$fresh" -cf "$base.part" . && mv "$base.part" "$base"
        rm -rf --one-file-system "$fresh"
    fi
) 9>"$cache/lock"
mkdir "$root"
tar -C "$root" -xf "$base"
mount -t proc proc "$root/proc"
cp "$deb" "$root/tmp/"
# Packages fetched by earlier runs; new ones are kept for the next.
cp -l "$cache"/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null ||
    cp "$cache"/archives/*.deb "$root/var/cache/apt/archives/" 2>/dev/null || true

in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

# 3. Install with apt, as a user would.
say "installing with apt"
export DEBIAN_FRONTEND=noninteractive
in_root apt-get update -qq >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get update failed"; }
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "/tmp/$(basename "$deb")" \
    >>"$work/apt.log" 2>&1 || { tail -n 40 "$work/apt.log"; fail "apt-get install failed"; }
grep -E "Setting up sorrelwick|sorrelwick:" "$work/apt.log" || true
for f in "$root"/var/cache/apt/archives/*.deb; do
    [[ -e "$cache/archives/$(basename "$f")" ]] || cp "$f" "$cache/archives/"
done

# 4. The installed program, away from any build tree, without a display.
run_check() {
    local name="$1"
    shift
    local out rc=0
    out="$(in_root env XDG_RUNTIME_DIR=/tmp/run HOME=/tmp/home "$@" 2>&1)" || rc=$?
    printf '%s\n' "$out" | sed 's/^/    /' | head -n 40
    if [[ $rc -ne 0 ]]; then
        failed_check "$name exited with status $rc"
    elif [[ -z "$out" ]]; then
        failed_check "$name printed nothing"
    else
        say "ok: $name"
    fi
}
in_root sh -c 'mkdir -p -m 700 /tmp/run && mkdir -p /tmp/home'
run_check "sorrelwick --selftest" /usr/bin/sorrelwick --selftest
run_check "sorrelwick --help" /usr/bin/sorrelwick --help
run_check "sorrelwick --version" /usr/bin/sorrelwick --version
[[ -s "$root/usr/share/man/man1/sorrelwick.1.gz" ]] || failed_check "no manual page installed"
[[ -s "$root/usr/share/doc/sorrelwick/copyright" ]] || failed_check "no copyright file installed"

# 5. Removal leaves nothing of ours behind.
say "purging"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y sorrelwick >>"$work/apt.log" 2>&1 ||
    { tail -n 20 "$work/apt.log"; fail "apt-get purge failed"; }
left="$(cd "$root" && find usr/bin/sorrelwick usr/lib/sorrelwick usr/share/sorrelwick usr/share/doc/sorrelwick \
    -maxdepth 0 2>/dev/null || true)"
[[ -z "$left" ]] || failed_check "left after purge: $left"

# 6. lintian: no errors; warnings and notes are shown.
say "lintian"
lint_rc=0
lintian --fail-on error --display-info --pedantic --allow-root "$deb" >"$work/lintian.log" 2>&1 || lint_rc=$?
sed 's/^/    /' "$work/lintian.log"
counts="$(grep -c '^E:' "$work/lintian.log" || true) errors, $(grep -c '^W:' "$work/lintian.log" || true) warnings"
if [[ $lint_rc -eq 0 ]]; then say "ok: lintian, $counts"; else failed_check "lintian: $counts"; fi

[[ $failed -eq 0 ]] || fail "$failed checks failed"
say "PASS"
