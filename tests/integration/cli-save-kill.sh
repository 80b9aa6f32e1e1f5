#!/usr/bin/env bash
# Integration test of a save ended by SIGKILL, which no program can catch (what
# a user sends to a save writing to the wrong disk, what the out-of-memory
# killer sends), on an NTFS and a FAT32 volume made by the real tools. Killed at
# many moments (after a number of files have appeared, and while each large
# file is being written), every file under the name the save gives it is the
# original whole; at most one file, the one being written, stands under its
# partial name and holds the start of its original; nothing of the save is left
# running, and the save never has a process of its own: traced to its end, it
# starts none.
# Usage: cli-save-kill.sh PELMO_CLI NTFS_POPULATE
set -euo pipefail
cli=$1 populate=$2
source "$(dirname "$0")/cli-test-prelude.sh"
# LeakSanitizer (in a build with it) looks for leaks at the end from a process of its own.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The originals: small files (resident in their MFT records and not) in one
# folder, large ones in another, long enough to be caught while written.
python3 - "$out/src" <<'EOF'
import os, sys
for folder in ("Many", "Big"):
    os.makedirs(os.path.join(sys.argv[1], folder))
for i in range(400):
    with open(os.path.join(sys.argv[1], "Many", f"m{i}.txt"), "wb") as f:
        f.write(os.urandom(111 if i % 2 else 3000 + i))
for n in (1, 2, 3):
    with open(os.path.join(sys.argv[1], "Big", f"b{n}.bin"), "wb") as f:
        f.write(os.urandom(24 << 20))
EOF

truncate -s 300M "$out/ntfs.img"
mkntfs -F -Q -q "$out/ntfs.img" >/dev/null 2>&1
{
  printf 'mkdir\t/Big\nmkdir\t/Many\n'
  for n in 1 2 3; do printf 'file\t/Big/b%s.bin\t%s\n' "$n" "$out/src/Big/b$n.bin"; done
  for ((i = 0; i < 400; ++i)); do printf 'file\t/Many/m%s.txt\t%s\n' "$i" "$out/src/Many/m$i.txt"; done
} >"$out/ops"
"$populate" "$out/ntfs.img" "$out/ops" >/dev/null
# The originals of NTFS's own files, which the save writes too, by The Sleuth Kit.
while IFS=$'\t' read -r meta path; do
  [[ $meta == 'r/r '* && $path == *'$'* && $path != *:* ]] || continue
  address=${meta#r/r }
  mkdir -p "$out/src/$(dirname "$path")"
  icat "$out/ntfs.img" "${address%:}" >"$out/src/$path"
done < <(fls -r -p "$out/ntfs.img")
truncate -s 300M "$out/fat32.img"
mkfs.fat -F 32 -n KILL "$out/fat32.img" >/dev/null
mcopy -s -i "$out/fat32.img" "$out/src/Big" "$out/src/Many" ::/

# Every file of the save folder FOLDER checked against the originals: under
# its own name the original whole, under its partial name (one at most) the
# start of it.
check_saved() {
  local problems
  problems=$(python3 - "$1" "$out/src" <<'EOF'
import os, sys
saved, originals = sys.argv[1:3]
partials = []
for folder, _, names in os.walk(saved):
    for name in names:
        path = os.path.join(folder, name)
        relative = os.path.relpath(path, saved)
        with open(path, "rb") as f:
            written = f.read()
        own = relative[: -len(".partial")] if relative.endswith(".partial") else relative
        try:
            with open(os.path.join(originals, own), "rb") as f:
                original = f.read()
        except OSError:
            original = None
        if own != relative:
            partials.append(relative)
            if original is None or not original.startswith(written):
                print(f"{relative} is not the start of its original")
        elif written != original:
            print(f"{relative} stands under its name and is not its original whole")
if len(partials) > 1:
    print(f"{len(partials)} files under a partial name: {' '.join(partials)}")
EOF
  )
  [ -z "$problems" ] || fail "$2: $problems"
}

# True once the save into FOLDER has reached WHEN: a number of files, or a
# file's path (under its own name or its partial name).
reached() {
  local folder=$1 when=$2
  if [[ $when =~ ^[0-9]+$ ]]; then
    [ "$(find "$folder" -type f 2>/dev/null | wc -l)" -ge "$when" ]
  else
    [ -e "$folder/$when" ] || [ -e "$folder/$when.partial" ]
  fi
}

# IMAGE WHEN: a save into a folder of its own, held once it has reached WHEN,
# killed and its folder checked. Its process group is its own, so that
# anything it left running is found.
killed_save() {
  local image=$1 when=$2 folder pid waited=0 label
  folder="$out/saved-$(basename "$image" .img)-${when//\//-}"
  label="$(basename "$image") killed at $when"
  set -m
  "$cli" quick "$out/$image" --save "$folder" >/dev/null 2>&1 &
  pid=$!
  set +m
  until reached "$folder" "$when"; do
    waited=$((waited + 1))
    [ "$waited" -lt 20000 ] && kill -0 "$pid" 2>/dev/null || { fail "$label: the save ended before it"; break; }
    sleep 0.003
  done
  kill -STOP "$pid" 2>/dev/null || true
  [ -z "$(cat /proc/"$pid"/task/*/children 2>/dev/null)" ] || fail "$label: the save has a process of its own"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  ! kill -0 -- "-$pid" 2>/dev/null || fail "$label: something of the save is still running"
  check_saved "$folder" "$label"
}

for image in ntfs.img fat32.img; do
  for when in 1 60 Big/b1.bin Big/b3.bin; do killed_save "$image" "$when"; done
done

# A whole save, traced: the process makes threads at most, never a process.
strace -f -o "$out/trace" -e trace=fork,vfork,clone,clone3,execve "$cli" quick "$out/ntfs.img" --save "$out/traced" \
  >/dev/null 2>&1 || fail "the traced save did not end with 0"
grep -E 'fork\(|clone3?\(' "$out/trace" | grep -v CLONE_THREAD | grep . && fail "the save started a process"
[ "$(grep -c 'execve(' "$out/trace")" -eq 1 ] || fail "the save ran another program"
check_saved "$out/traced" "the traced save"
[ "$(find "$out/traced" -type f -name '*.partial' | wc -l)" -eq 0 ] || fail "the traced save left a file unnamed"
[ "$(find "$out/traced/Many" "$out/traced/Big" -type f | wc -l)" -eq 403 ] || fail "the traced save did not write all 403 files"

finish "a save killed at any moment leaves no file under its name that is not whole, and starts no process"
