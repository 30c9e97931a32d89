# Fixture machines (lsblk output, mountinfo, swaps, fstab, free space) and their golden lists.
target_compile_definitions(test_${folder} PRIVATE DISKUTIL_FIXTURES="${dir}/fixtures")
