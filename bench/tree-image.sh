#!/usr/bin/env bash
# A file system of its own for a benchmark tree of millions of entries, where the machine's
# own has too few free inodes to spare: a sparse ext4 image, loop-mounted (root only).
#   bench/tree-image.sh mount DIR [INODES] [IMAGE]   (INODES 11000000; IMAGE DIR.img)
#   bench/tree-image.sh unmount DIR [IMAGE]          (unmounts, then deletes the image)
# Then, say: bench/largefiles.sh --entries 10000000 DIR/largefiles-tree-10000000
set -euo pipefail
action=${1:-}
dir=${2:-}
[ -n "$dir" ] || { echo "usage: $0 mount DIR [INODES] [IMAGE] | unmount DIR [IMAGE]" >&2; exit 2; }
case $action in
  mount)
    inodes=${3:-11000000}
    image=${4:-$dir.img}
    [ "$(id -u)" = 0 ] || { echo "skipped: mounting an image needs root" >&2; exit 0; }
    # Inode tables, folders and the files holding a few bytes: some 2 KiB an inode at most,
    # taken only as written.
    truncate -s $((inodes * 2048)) "$image"
    mkfs.ext4 -q -F -N "$inodes" "$image"
    mkdir -p "$dir"
    # Direct I/O on the loop device: otherwise the image's pages are cached beside the file
    # system's own, and at ten million entries the caches push out the tree the runs compare.
    device=$(losetup --direct-io=on --find --show "$image")
    mount -o noatime "$device" "$dir"
    df -i "$dir"
    ;;
  unmount)
    image=${3:-$dir.img}
    device=$(findmnt -n -o SOURCE "$dir")
    umount "$dir"
    losetup -d "$device" 2>/dev/null || true # gone already where the kernel frees it itself
    rm -f "$image"
    ;;
  *) echo "usage: $0 mount DIR [INODES] [IMAGE] | unmount DIR [IMAGE]" >&2; exit 2 ;;
esac
