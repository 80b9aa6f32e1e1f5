#!/usr/bin/env bash
# Integration test of NTFS of 4,096-byte sectors (mkntfs -s 4096, as on a drive
# of 4 KiB logical sectors: records and sectors of 4,096 bytes, every count of
# the boot sector in those sectors), made here by mkntfs and the fixtures'
# ntfs-populate helper and read against The Sleuth Kit:
#  - Quick Scan and Extensive Scan give back every live and deleted file at its
#    path byte for byte, as icat does, $AttrDef too (2,560 bytes held in its
#    record, past the first 1,024);
#  - damage beside correct values: a record torn in its sixth stride of 512 bytes
#    and one whose update sequence covers only the first 1,024 bytes are saved
#    and named damaged, the files beside them whole; a boot sector wiped is read
#    from its backup on the volume's last 4,096-byte sector.
# Usage: cli-ntfs-sector-sizes.sh PELMO_CLI NTFS_POPULATE
set -euo pipefail
cli=$1 populate=$2
source "$(dirname "$0")/cli-test-prelude.sh"
export LC_ALL=C.UTF-8 LANG=C.UTF-8 TZ=UTC
cd "$out"

u8() { od -An -tu1 -j "$2" -N1 "$1" | tr -d ' '; }
u64() { od -An -tu8 -j "$2" -N8 "$1" | tr -d ' '; }

# Nine files in the root and two folders, three of them deleted since.
truncate -s 24M disk.img
mkntfs -F -Q -q -s 4096 -c 4096 disk.img >/dev/null 2>&1
mkdir files
printf 'mkdir\t/Alpha\nmkdir\t/Alpha/Beta\n' >ops
paths=(/f1.bin /Alpha/f2.bin /Alpha/Beta/f3.bin /f4.bin /Alpha/f5.bin /Alpha/Beta/f6.bin /f7.bin /Alpha/f8.bin /f9.bin)
sizes=(300 700 5000 9000 17000 33000 47000 70000 150000)
for i in "${!paths[@]}"; do
  head -c "${sizes[$i]}" /dev/urandom >"files/$((i + 1)).bin"
  printf 'file\t%s\t%s\n' "${paths[$i]}" "$out/files/$((i + 1)).bin" >>ops
done
"$populate" disk.img ops >/dev/null
deleted=(/Alpha/f2.bin /f7.bin /Alpha/Beta/f6.bin)
: >ops
for path in "${deleted[@]}"; do printf 'rm\t%s\n' "$path" >>ops; done
"$populate" disk.img ops >/dev/null

# The Sleuth Kit reads this volume: the oracle agrees with the originals.
inode_of() { fls -r -p -F disk.img | awk -v p="${1#/}" -F'\t' '$2 == p { sub(/.* /, "", $1); sub(/[-:].*/, "", $1); print $1; exit }'; }
for path in "${deleted[@]}"; do
  i=$(printf '%s\n' "${paths[@]}" | grep -nxF "$path" | cut -d: -f1)
  inode=$(inode_of "$path")
  [ -n "$inode" ] && icat disk.img "$inode" | cmp -s - "files/$i.bin" ||
    fail "The Sleuth Kit does not give back $path (inode ${inode:-none})"
done

# SAVED LABEL: every file, live and deleted, back at its path byte for byte.
check_all_back() {
  local i
  for i in "${!paths[@]}"; do
    cmp -s "files/$((i + 1)).bin" "$1${paths[$i]}" || fail "$2: ${paths[$i]} not back byte for byte"
  done
}

status=0
"$cli" quick disk.img --save quick >/dev/null 2>quick.report || status=$?
[ "$status" -eq 0 ] || fail "quick: exit $status: $(head -3 quick.report)"
check_all_back quick "quick"
icat disk.img 4 | cmp -s - 'quick/$AttrDef' || fail "quick: \$AttrDef is not as icat gives it"

status=0
"$cli" extensive disk.img --fs ntfs --save extensive >/dev/null 2>extensive.report || status=$?
grep -qxF "volume 1: NTFS, cluster base 0, 8 sectors per cluster, end sector $((($(u64 disk.img 40)) * 8))" \
  extensive.report || fail "extensive: not the volume of 4,096-byte clusters: $(grep '^volume' extensive.report)"
[ "$status" -eq 0 ] || fail "extensive: exit $status: $(head -3 extensive.report)"
check_all_back extensive "extensive"

# Damage: records are found through the MFT's start (boot sector, 48) in clusters of 4,096 bytes.
record_offset() { echo $(($(u64 disk.img 48) * 4096 + $(inode_of "$1") * 4096)); }
cp disk.img damaged.img
torn=$(record_offset /Alpha/Beta/f3.bin) short=$(record_offset /f4.bin)
printf '\x55' | dd of=damaged.img bs=1 seek=$((torn + 6 * 512 - 2)) conv=notrunc status=none
printf '\x03\x00' | dd of=damaged.img bs=1 seek=$((short + 6)) conv=notrunc status=none
status=0
"$cli" quick damaged.img --save damaged >/dev/null 2>damaged.report || status=$?
[ "$status" -eq 1 ] || fail "damaged records: exit $status, expected 1 (files not known to be whole)"
for path in /Alpha/Beta/f3.bin /f4.bin; do
  grep -qF "    $out/damaged$path" damaged.report || fail "damaged records: $path is not named"
done
for i in 1 2 5 6 7 8 9; do
  cmp -s "files/$i.bin" "damaged${paths[$((i - 1))]}" || fail "damaged records: ${paths[$((i - 1))]} not whole"
  ! grep -qF "damaged${paths[$((i - 1))]}" damaged.report || fail "damaged records: ${paths[$((i - 1))]} named"
done

# The boot sector wiped: its backup fills the volume's last 4,096-byte sector.
cp disk.img wiped.img
dd if=/dev/zero of=wiped.img bs=4096 count=1 conv=notrunc status=none
backup=$(($(stat -c %s disk.img) / 512 - 8))
status=0
"$cli" quick wiped.img --save wiped >/dev/null 2>wiped.report || status=$?
[ "$status" -eq 0 ] || fail "boot sector wiped: exit $status: $(head -3 wiped.report)"
grep -qF "read its backup copy at sector $backup" wiped.report ||
  fail "boot sector wiped: the backup at sector $backup is not named: $(head -2 wiped.report)"
check_all_back wiped "boot sector wiped"

finish "NTFS of 4,096-byte sectors: every file back, damage named beside whole files, the backup boot sector read"
