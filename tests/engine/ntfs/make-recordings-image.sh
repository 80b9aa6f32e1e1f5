#!/usr/bin/env bash
# make-recordings-image.sh OUTDIR NAME
#
# An NTFS image (4 KiB clusters, as the benchmark's) of sound recordings written
# side by side a cluster at a time, as a recorder writes them, through the
# fixtures' ntfs-populate helper ($NTFS_POPULATE): each recording is hundreds of
# one-cluster runs. Its runlist outgrows its base record, and libntfs-3g makes
# room there by moving its name (REC_0001.WAV: one WIN32_AND_DOS name) into an
# extension record, then the rest of the runlist into others, named by an
# attribute list. Four recordings are deleted: libntfs-3g takes the name out of
# its extension record, which is left with only its end marker over the name's
# first eight bytes, frees that record and drops the name's entry from the list;
# the base record keeps the list and the runs. Two stay, their names in
# extension records. Writes NAME.img, NAME.manifest and NAME.files/ as
# make-image.sh does.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 OUTDIR NAME" >&2; exit 2; }
. "$(dirname "$0")/../../fixtures/ntfs-image-maker.sh"
CLUSTER=4096 CHUNKS=250 HEADER=44
SIZE=$((HEADER + CHUNKS * CLUSTER))
ntfs_image_begin "$1" "$2" 16 $CLUSTER PELMOREC

# Where each recording goes; the ones marked deleted are removed at the end.
PATHS=("/Recordings/REC_0001.WAV" "/Recordings/REC_0002.WAV" "/Recordings/REC_0003.WAV"
       "/Recordings/Monday/REC_0004.WAV" "/Recordings/Monday/REC_0005.WAV" "/Recordings/Monday/REC_0006.WAV")
STATES=(deleted deleted live deleted deleted live)

ntfs_random_files "${#PATHS[@]}" "$SIZE" 1 1 wav
: >"$FILES/empty"

{
  printf 'mkdir\t/Recordings\nmkdir\t/Recordings/Monday\n'
  for i in "${!PATHS[@]}"; do printf 'file\t%s\t%s\n' "${PATHS[i]}" "$FILES/empty"; done
  for i in "${!PATHS[@]}"; do printf 'grow\t%s\t%s\t%s\n' "${PATHS[i]}" "$FILES/$((i + 1)).wav" $HEADER; done
  for ((chunk = 1; chunk <= CHUNKS; chunk++)); do
    for i in "${!PATHS[@]}"; do
      printf 'grow\t%s\t%s\t%s\n' "${PATHS[i]}" "$FILES/$((i + 1)).wav" $((HEADER + chunk * CLUSTER))
    done
  done
  for i in "${!PATHS[@]}"; do [ "${STATES[i]}" = deleted ] && printf 'rm\t%s\n' "${PATHS[i]}"; done
} >"$OPS"

{
  printf 'D\tlive\t0\t/Recordings\nD\tlive\t0\t/Recordings/Monday\n'
  for i in "${!PATHS[@]}"; do printf 'F\t%s\t%s\t%s\t%s\n' "${STATES[i]}" $SIZE "${PATHS[i]}" "$FILES/$((i + 1)).wav"; done
} >"$MANIFEST.tmp"
ntfs_image_end
