#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command under a real Linux kernel: Debian's kernel booted by qemu (no KVM needed), with
# this machine's root shared over 9p, so the command sees the same files and programs but gets
# /dev/input, /dev/uinput and evdev of its own. Prints the command's output and exits with its
# status; when the machine itself cannot run, prints why and exits 1.
#
#   run-in-vm.sh [--timeout SECONDS] [--cwd DIR] [--env NAME=VALUE]... -- COMMAND [ARG]...
#
# The caller's environment goes in, apart from what names this machine's session. The kernel and
# its modules come from the Debian package, unpacked (never installed) into a cache folder:
# SORRELWICK_VM_CACHE, else ~/.cache/sorrelwick-vm; SORRELWICK_VM_KERNEL picks a version
# ("6.1.0-58-amd64"), else the one linux-image-amd64 stands for.
set -euo pipefail

timeout_seconds=600
cwd=$PWD
extra_env=()
while [ $# -gt 0 ]; do
  case "$1" in
  --timeout) timeout_seconds=$2; shift 2 ;;
  --cwd) cwd=$2; shift 2 ;;
  --env) extra_env+=("$2"); shift 2 ;;
  --) shift; break ;;
  *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--timeout S] [--cwd DIR] [--env N=V]... -- COMMAND..." >&2; exit 2; }

fail() { echo "vm: $*" >&2; exit 1; }

for tool in qemu-system-x86_64 busybox dpkg-deb gzip flock timeout; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash scripts/deps.sh installs it)"
done
busybox=$(command -v busybox)
ldd "$busybox" >/dev/null 2>&1 &&
  fail "$busybox is not the static busybox (install busybox-static)"

cache=${SORRELWICK_VM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sorrelwick-vm}
mkdir -p "$cache"
case "$cache" in *[[:space:]]*) fail "the cache folder's path has a space in it: $cache" ;; esac

kernel_version() {
  if [ -n "${SORRELWICK_VM_KERNEL:-}" ]; then echo "$SORRELWICK_VM_KERNEL"; return; fi
  local v
  v=$(apt-cache depends linux-image-amd64 2>/dev/null |
    sed -n 's/^ *Depends: linux-image-\([0-9][^ ]*-amd64\)$/\1/p' | head -n1 || true)
  if [ -z "$v" ]; then # no package lists: whatever was unpacked before
    v=$(ls -1 "$cache" 2>/dev/null | grep -E '^[0-9].*-amd64$' | sort -V | tail -n1 || true)
  fi
  [ -n "$v" ] || fail "cannot tell which kernel to use (no apt-cache, nothing cached); set SORRELWICK_VM_KERNEL"
  echo "$v"
}
version=$(kernel_version)
kdir=$cache/$version

# Modules in the order they depend on each other; the first eleven mount the shared root.
modules=(virtio_ring virtio virtio_pci_legacy_dev virtio_pci_modern_dev virtio_pci netfs fscache 9pnet
  9pnet_virtio 9p evdev uinput)

# The init of the small in-memory root: loads the modules, mounts the shared root and runs the job
# inside it, then powers off. The job's path comes on the kernel's command line.
read -r -d '' init_script <<'EOF' || true
#!/bin/busybox sh
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
for m in $(cat /modules/order); do
  [ -f /modules/$m.ko ] && { insmod /modules/$m.ko || echo "vm: cannot load $m"; }
done
job=$(sed -n 's/.*sorrelwick\.job=\([^ ]*\).*/\1/p' /proc/cmdline)
mkdir -p /root
if mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 hostroot /root; then
  mount -t devtmpfs dev /root/dev
  mkdir -p /root/dev/pts /root/dev/shm
  mount -t devpts devpts /root/dev/pts
  mount -t tmpfs shm /root/dev/shm
  mount -t proc proc /root/proc
  mount -t sysfs sys /root/sys
  # The machine's own /tmp and /run hold its sessions and sockets: the guest gets fresh ones,
  # but a checkout that lives under /tmp stays where it is.
  keep=$(sed -n 's/.*sorrelwick\.keep=\([^ ]*\).*/\1/p' /proc/cmdline)
  mkdir -p /hosttmp
  mount -o bind /root/tmp /hosttmp
  mount -t tmpfs tmp /root/tmp
  if [ -n "$keep" ] && [ -d "/hosttmp/$keep" ]; then
    mkdir -p "/root/tmp/$keep"
    mount -o bind "/hosttmp/$keep" "/root/tmp/$keep"
  fi
  mount -t tmpfs run /root/run
  hostname sorrelwick-vm
  ip link set lo up 2>/dev/null
  chroot /root /bin/bash "$job"
else
  echo "vm: cannot mount the shared root"
fi
poweroff -f
EOF

prepare_kernel() {
  [ -f "$kdir/ready" ] && return 0
  echo "vm: fetching linux-image-$version into $kdir" >&2
  local work
  work=$(mktemp -d "$cache/fetch.XXXXXX")
  (cd "$work" && apt-get download "linux-image-$version" >/dev/null 2>"$work/apt.log") || {
    cat "$work/apt.log" >&2; rm -rf "$work"; fail "cannot download linux-image-$version"; }
  dpkg-deb -x "$work"/linux-image-*.deb "$work/root"
  rm -rf "$kdir"
  mkdir -p "$kdir"
  mv "$work/root/boot/vmlinuz-$version" "$kdir/vmlinuz"
  mkdir -p "$kdir/modules"
  for m in "${modules[@]}"; do
    local f
    f=$(find "$work/root/lib/modules/$version" -name "$m.ko*" | head -n1)
    [ -n "$f" ] || continue # built into this kernel
    case "$f" in
    *.ko.xz) xz -dc "$f" >"$kdir/modules/$m.ko" ;;
    *.ko.zst) zstd -qdc "$f" >"$kdir/modules/$m.ko" ;;
    *.ko.gz) gzip -dc "$f" >"$kdir/modules/$m.ko" ;;
    *) cp "$f" "$kdir/modules/$m.ko" ;;
    esac
  done
  rm -rf "$work"
  touch "$kdir/ready"
}

# The initramfs is made again when the init or busybox changes.
prepare_initramfs() {
  local stamp
  stamp=$( { echo "$init_script"; printf '%s\n' "${modules[@]}"; cksum <"$busybox"; } | cksum | cut -d' ' -f1)
  [ -f "$kdir/initramfs-$stamp.cpio.gz" ] && { echo "$kdir/initramfs-$stamp.cpio.gz"; return; }
  local tree
  tree=$(mktemp -d "$cache/initramfs.XXXXXX")
  mkdir -p "$tree/bin" "$tree/dev" "$tree/proc" "$tree/sys" "$tree/modules"
  cp "$busybox" "$tree/bin/busybox"
  ln -s busybox "$tree/bin/sh"
  printf '%s\n' "$init_script" >"$tree/init"
  chmod +x "$tree/init"
  cp "$kdir"/modules/*.ko "$tree/modules/"
  printf '%s\n' "${modules[@]}" >"$tree/modules/order"
  (cd "$tree" && find . | "$busybox" cpio -o -H newc 2>/dev/null) | gzip -1 >"$tree.cpio.gz"
  mv "$tree.cpio.gz" "$kdir/initramfs-$stamp.cpio.gz"
  rm -rf "$tree"
  echo "$kdir/initramfs-$stamp.cpio.gz"
}

exec 9>"$cache/lock"
flock 9
prepare_kernel
initramfs=$(prepare_initramfs)
flock -u 9

# The run's folder is shared with the guest; not under /tmp, which the guest has its own of.
runs=$cache/runs
mkdir -p "$runs"
run=$(mktemp -d "$runs/run.XXXXXX")
trap 'rm -rf "$run"' EXIT

{
  echo "cd $(printf '%q' "$cwd") || { echo 'vm: no folder $(printf '%q' "$cwd")' >$run/output; echo 1 >$run/status; exit; }"
  # The caller's environment, less what belongs to this machine's session.
  export -p | grep -vE '^declare -x (DISPLAY|WAYLAND_DISPLAY|XDG_RUNTIME_DIR|DBUS_SESSION_BUS_ADDRESS|XAUTHORITY|PULSE_SERVER|PULSE_RUNTIME_PATH|TMPDIR|OLDPWD|PWD|SHLVL|_)='
  for e in "${extra_env[@]+"${extra_env[@]}"}"; do echo "export $(printf '%q' "$e")"; done
  echo "export SORRELWICK_IN_VM=1"
  # udev, as on a desktop: it names devices' kinds (libinput reads them) and keeps their records.
  echo "export SYSTEMD_IGNORE_CHROOT=1"
  echo "if [ -x /lib/systemd/systemd-udevd ]; then /lib/systemd/systemd-udevd --daemon 2>/dev/null &&"
  echo "  udevadm trigger --action=add 2>/dev/null; udevadm settle --timeout=60 2>/dev/null; fi"
  echo "$(printf '%q ' "$@")>$run/output 2>&1 </dev/null"
  echo "echo \$? >$run/status"
  echo "sync"
} >"$run/job"

# The first folder below /tmp that holds the job's folder, when it is there (a checkout in /tmp).
keep=""
case "$cwd" in
/tmp/?*)
  keep=${cwd#/tmp/}
  keep=${keep%%/*}
  case "$keep" in *[!A-Za-z0-9._-]*) fail "the folder /tmp/$keep cannot be shared with the machine" ;; esac
  ;;
esac

smp=${SORRELWICK_VM_CPUS:-2}
set +e
# Stopped from outside (a test's time-out), the machine goes too.
trap 'kill "$machine" 2>/dev/null; wait "$machine"; exit 143' TERM INT
timeout --kill-after=10 "$timeout_seconds" qemu-system-x86_64 \
  -machine q35 -cpu max -smp "$smp" -m "${SORRELWICK_VM_MEMORY:-1536}" \
  -display none -monitor none -serial "file:$run/console" -no-reboot \
  -kernel "$kdir/vmlinuz" -initrd "$initramfs" \
  -append "console=ttyS0 panic=-1 quiet loglevel=3 rdinit=/init sorrelwick.job=$run/job${keep:+ sorrelwick.keep=$keep}" \
  -fsdev "local,id=root,path=/,security_model=none,multidevs=remap" \
  -device "virtio-9p-pci,fsdev=root,mount_tag=hostroot" \
  -nic none &
machine=$!
wait "$machine"
qemu_status=$?
set -e

[ -f "$run/output" ] && cat "$run/output"
if [ ! -s "$run/status" ]; then
  if [ $qemu_status -eq 124 ] || [ $qemu_status -eq 137 ]; then
    echo "vm: the machine did not finish within $timeout_seconds s; its console ended with:" >&2
  else
    echo "vm: the machine stopped (qemu exit $qemu_status) before the command ended; its console:" >&2
  fi
  tail -n 40 "$run/console" >&2 2>/dev/null || true
  exit 1
fi
exit "$(cat "$run/status")"
