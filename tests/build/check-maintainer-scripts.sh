#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the package's postinst and postrm against stand-ins for ischroot, modprobe and udevadm that
# log their calls, and checks what they did: the module loaded and the udev rule applied on a
# running system, nothing touched in a chroot or where udev does not run, and no failure of those
# tools failing the installation.
#   check-maintainer-scripts.sh <packaging/debian folder>
set -uo pipefail
scripts="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# stub NAME EXIT-STATUS: a command that logs "NAME ARGS" and exits with that status.
stub() {
    printf '#!/bin/sh\necho "%s${*:+ $*}" >> "%s/calls"\nexit %s\n' "$1" "$work" "$2" >"$work/bin/$1"
    chmod +x "$work/bin/$1"
}

# check NAME EXPECTED-CALLS SCRIPT ARGS...: runs the script with the stand-ins first on PATH.
# With UDEV=1 it runs in a mount namespace of its own where /run/udev/control is a socket.
check() {
    local name="$1" want="$2"
    shift 2
    : >"$work/calls"
    local rc=0
    if [[ "${UDEV:-0}" -eq 1 ]]; then
        unshare --mount --propagation private sh -c '
            mount -t tmpfs tmpfs /run && mkdir -p /run/udev &&
            perl -MSocket -e "socket(S, PF_UNIX, SOCK_STREAM, 0) && bind(S, pack_sockaddr_un(\$ARGV[0])) or die" /run/udev/control &&
            PATH="$0:/usr/bin:/bin" exec sh "$@"' "$work/bin" "$@" >"$work/out" 2>&1 || rc=$?
    else
        PATH="$work/bin:/usr/bin:/bin" sh "$@" >"$work/out" 2>&1 || rc=$?
    fi
    local got
    got="$(cat "$work/calls")"
    if [[ $rc -ne 0 || "$got" != "$want" ]]; then
        printf 'FAIL %s: exit %s\n  calls:\n%s\n  wanted:\n%s\n  output:\n%s\n' "$name" "$rc" "$got" "$want" \
            "$(cat "$work/out")"
        failures=$((failures + 1))
    else
        printf 'ok   %s\n' "$name"
    fi
}

mkdir -p "$work/bin"
load="modprobe uinput"
reload="udevadm control --reload-rules"
trigger="udevadm trigger --action=change --subsystem-match=input --subsystem-match=misc"

if [[ -S /run/udev/control ]]; then
    echo "note: udev runs here, so the cases without it are checked in a namespace only"
fi

stub ischroot 0; stub modprobe 0; stub udevadm 0
check "postinst in a chroot touches nothing" "ischroot" "$scripts/postinst" configure
UDEV=0
stub ischroot 1
if [[ ! -S /run/udev/control ]]; then
    check "postinst without udev loads the module only" "ischroot
$load" "$scripts/postinst" configure
    stub modprobe 1
    check "postinst goes on when the module cannot be loaded" "ischroot
$load" "$scripts/postinst" configure
    grep -q "loaded at the next boot" "$work/out" || { echo "FAIL the failed load is not explained"; failures=$((failures + 1)); }
    stub modprobe 0
fi
check "postinst does nothing when an upgrade is undone" "" "$scripts/postinst" abort-upgrade
check "postrm on upgrade touches nothing" "" "$scripts/postrm" upgrade

if [[ "$(id -u)" -eq 0 ]] && command -v unshare >/dev/null; then
    export UDEV=1
    check "postinst with udev running applies the rule after loading the module" "ischroot
$load
$reload
$trigger" "$scripts/postinst" configure
    stub udevadm 1
    stub modprobe 1
    check "postinst survives udevadm and modprobe failing" "ischroot
$load
$reload
$trigger" "$scripts/postinst" configure
    stub udevadm 0
    check "postrm on removal reloads the rules" "ischroot
$reload" "$scripts/postrm" remove
    stub ischroot 0
    check "postrm in a chroot touches nothing" "ischroot" "$scripts/postrm" purge
    UDEV=0
else
    echo "note: not root (or no unshare): the cases with udev running are not checked"
fi

[[ $failures -eq 0 ]] || { echo "$failures failed"; exit 1; }
echo "all passed"
