#!/usr/bin/env bash
# Integration test of a save ended by SIGKILL, which no program can catch (what
# a user sends to a save writing to the wrong disk, what the out-of-memory
# killer sends), on an NTFS and a FAT32 volume made by the real tools. Killed at
# many moments (after a number of files have appeared, and while each large
# file is being written), every file under the name the save gives it is the
# original whole, and nothing else is left: the file being written has no name
# on a Linux file system. Into a FAT folder mounted by fusefat, which takes no
# file without a name, at most one file, the one being written, stands under
# the save's temporary name and holds the start of an original; the next save
# into that folder removes it and names it in its report. Nothing of the save is
# left running, and the save never has a process of its own: traced to its end,
# it starts none.
# Usage: cli-save-kill.sh PELMO_CLI NTFS_POPULATE
set -euo pipefail
cli=$1 populate=$2
source "$(dirname "$0")/cli-test-prelude.sh"
# LeakSanitizer (in a build with it) looks for leaks at the end from a process of its own.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The originals: small files (empty, 1 KiB, resident in their MFT records and
# not) in one folder, large ones in another, long enough to be caught while written.
python3 - "$out/src" <<'EOF'
import os, sys
for folder in ("Many", "Big"):
    os.makedirs(os.path.join(sys.argv[1], folder))
for i in range(400):
    with open(os.path.join(sys.argv[1], "Many", f"m{i}.txt"), "wb") as f:
        f.write(os.urandom(0 if i == 0 else 1024 if i == 1 else 111 if i % 2 else 3000 + i))
for n in (1, 2):
    with open(os.path.join(sys.argv[1], "Big", f"b{n}.bin"), "wb") as f:
        f.write(os.urandom(12 << 20))
EOF

truncate -s 300M "$out/ntfs.img"
mkntfs -F -Q -q "$out/ntfs.img" >/dev/null 2>&1
{
  printf 'mkdir\t/Big\nmkdir\t/Many\n'
  for n in 1 2; do printf 'file\t/Big/b%s.bin\t%s\n' "$n" "$out/src/Big/b$n.bin"; done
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
# its own name ("Copy (1 ) of" it, for a second save into the folder) the
# original whole; under the save's temporary name (TEMPORARY at most: 0 or 1)
# the start of an original; nothing else.
check_saved() {
  local problems
  problems=$(python3 - "$1" "$out/src" "$3" <<'EOF'
import os, re, sys
saved, originals, most = sys.argv[1], sys.argv[2], int(sys.argv[3])
starts = []
for folder, _, names in os.walk(originals):
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            starts.append(f.read())
temporary = []
for folder, _, names in os.walk(saved):
    for name in names:
        path = os.path.join(folder, name)
        relative = os.path.relpath(path, saved)
        with open(path, "rb") as f:
            written = f.read()
        if re.fullmatch(r"~pelmo-[0-9]+-[0-9]+\.tmp", name):
            temporary.append(relative)
            if not any(original.startswith(written) for original in starts):
                print(f"{relative} is not the start of an original")
            continue
        own = os.path.join(os.path.dirname(relative), re.sub(r"^Copy \(1 \) of ", "", name))
        try:
            with open(os.path.join(originals, own), "rb") as f:
                original = f.read()
        except OSError:
            print(f"{relative} is no file the save gives a name")
            continue
        if written != original:
            print(f"{relative} stands under its name and is not its original whole")
if len(temporary) > most:
    print(f"{len(temporary)} files under a temporary name: {' '.join(temporary)}")
EOF
  )
  [ -z "$problems" ] || fail "$2: $problems"
}

# Holds the save PID into FOLDER (SIGSTOP) once it has reached WHEN: a number
# of files, or the Nth large file of a folder (Big/bN.bin): the N-1 before it
# there under their names and the save writing a file in that folder (with no
# name on a Linux file system, so found through the save's descriptors), one
# that holds bytes: in a folder that takes no file without a name, the save
# records its file just after making it, before its first byte, and a file
# killed in between is left and named, as no record proves it the save's.
# Watched every millisecond or so, without starting a process each time: a
# file of 12 MiB is written in a few dozen. The save waits for the watcher: it
# starts once a line comes through GO (a FIFO). Ends with 1 when the save ended
# first, with 2 when it was still short of WHEN after two minutes.
hold_when_reached() {
  python3 - "$1" "$2" "$3" "$4" <<'EOF'
import os, signal, sys, time
pid, folder, when, go = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
def files():
    return sum(len(names) for _, _, names in os.walk(folder))
def writing(directory, before):
    try:
        named = [n for n in os.listdir(directory) if n.startswith("b") and n.endswith(".bin")]
        if len(named) < before:
            return False
        for fd in os.listdir(f"/proc/{pid}/fd"):
            path = f"/proc/{pid}/fd/{fd}"
            if os.readlink(path).startswith(directory + "/") and os.stat(path).st_size > 0:
                return True
    except OSError:
        pass
    return False
directory = os.path.join(folder, os.path.dirname(when))
before = 0 if when.isdigit() else int(os.path.basename(when)[1:-4]) - 1
with open(go, "w") as release:
    release.write("go\n")
deadline = time.monotonic() + 120
# A process that has ended is a zombie until reaped: its state says so.
def running():
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] not in ("Z", "X")
    except OSError:
        return False
while time.monotonic() < deadline and running():
    if (files() >= int(when)) if when.isdigit() else writing(directory, before):
        os.kill(pid, signal.SIGSTOP)
        sys.exit(0)
    time.sleep(0.0005)
sys.exit(2 if running() else 1)
EOF
}

# IMAGE WHEN [FOLDER TEMPORARY]: a save into a folder of its own (or FOLDER),
# held once it has reached WHEN, killed and its folder checked (TEMPORARY: the
# files it may leave under its temporary name, 0 by default). Its process group
# is its own, so that anything it left running is found. A save that passes WHEN
# while the watcher waits for the processor (a machine busy with other work) must
# have ended with 0 and saved every file whole; it is then made again into an
# empty folder, up to five times.
killed_save() {
  local image=$1 when=$2 folder=${3:-} temporary=${4:-0} pid label attempt watched
  [ -n "$folder" ] || folder="$out/saved-$(basename "$image" .img)-${when//\//-}"
  label="$(basename "$image") killed at $when into $folder"
  for attempt in 1 2 3 4 5; do
    rm -f "$out/go"
    mkfifo "$out/go"
    set -m
    (read -r _ <"$out/go"; exec "$cli" quick "$out/$image" --save "$folder" >/dev/null 2>&1) &
    pid=$!
    set +m
    watched=0
    hold_when_reached "$pid" "$folder" "$when" "$out/go" || watched=$?
    [ "$watched" -ne 0 ] || break
    if [ "$watched" -ne 1 ]; then
      kill -KILL "$pid" 2>/dev/null || true
      fail "$label: the save had not reached it after two minutes"
      return
    fi
    wait "$pid" || { fail "$label: the save ended before it, not with 0"; return; }
    check_saved "$folder" "$label, a save that ended before it" 0
    [ "$attempt" -lt 5 ] || { fail "$label: the save ended before it, five times"; return; }
    rm -rf "$folder"
  done
  [ -z "$(cat /proc/"$pid"/task/*/children 2>/dev/null)" ] || fail "$label: the save has a process of its own"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  ! kill -0 -- "-$pid" 2>/dev/null || fail "$label: something of the save is still running"
  check_saved "$folder" "$label" "$temporary"
}

# The moments: after the first file, among the small files, and while the
# second large file is written (the first one whole before it).
for image in ntfs.img fat32.img; do
  for when in 1 60 Big/b2.bin; do killed_save "$image" "$when"; done
done

# Into a FAT folder through fusefat: what the killed save left under its
# temporary name goes with the next save into that folder, which names it.
if [ -c /dev/fuse ] && command -v fusefat >/dev/null; then
  mount_fat_save_folder "$out/target.img" "$out/target" "$out"
  killed_save ntfs.img Big/b1.bin "$out/target/saved" 1
  left=$(cd "$out/target/saved" && find . -name '~pelmo-*' | sed 's|^\./||')
  [ -n "$left" ] || fail "the save killed on FAT left nothing under its temporary name"
  "$cli" quick "$out/ntfs.img" --save "$out/target/saved" >/dev/null 2>"$out/again.report" ||
    fail "the second save into the FAT folder did not end with 0: $(cat "$out/again.report")"
  for name in $left; do
    grep -qF "    $out/target/saved/$name" "$out/again.report" ||
      fail "the second save does not name the leftover $name: $(cat "$out/again.report")"
  done
  grep -q '^1 file that a save ended by force had left unfinished under a temporary name removed:$' "$out/again.report" ||
    fail "the second save does not say it removed the leftover: $(cat "$out/again.report")"
  check_saved "$out/target/saved" "the second save into the FAT folder" 0
  [ "$(find "$out/target/saved/Many" -type f -name 'm*.txt' | wc -l)" -ge 400 ] || fail "the second save lacks files"
  # The save folder's image is not read again: its server may end in its own time.
  release_fuse_mount "$out/target"
fi

# A whole save, traced: the process makes threads at most, never a process.
# Stopped only at those calls, where strace can have the kernel filter them.
filter=()
strace --seccomp-bpf -f -o /dev/null -e trace=execve true 2>/dev/null && filter=(--seccomp-bpf)
strace "${filter[@]}" -f -o "$out/trace" -e trace=fork,vfork,clone,clone3,execve "$cli" quick "$out/ntfs.img" --save "$out/traced" \
  >/dev/null 2>&1 || fail "the traced save did not end with 0"
grep -E 'fork\(|clone3?\(' "$out/trace" | grep -v CLONE_THREAD | grep . && fail "the save started a process"
[ "$(grep -c 'execve(' "$out/trace")" -eq 1 ] || fail "the save ran another program"
check_saved "$out/traced" "the traced save" 0
[ "$(find "$out/traced/Many" "$out/traced/Big" -type f | wc -l)" -eq 402 ] || fail "the traced save did not write all 402 files"

finish "a save killed at any moment leaves no file under its name that is not whole, and starts no process"
