#!/usr/bin/env python3
"""Watches files from the Linux side with inotify and writes a line for every time
one is opened or read, so that a test under Wine can tell whether the program
touched a file it must never read (a file of the machine named by a recovered page):

    watch_canaries.py LOG FILE...

Each FILE is made (a small JPEG's first bytes) when missing. The log gets "ready"
once every watch is set, then "open PATH" / "read PATH" lines as they happen, until
the watcher is ended (SIGTERM)."""
import ctypes
import os
import signal
import struct
import sys

IN_ACCESS = 0x001
IN_OPEN = 0x020
EVENT = struct.Struct("iIII")


def main(args):
    log_path, files = args[0], args[1:]
    libc = ctypes.CDLL(None, use_errno=True)
    descriptor = libc.inotify_init1(0)
    if descriptor < 0:
        sys.exit("inotify_init1 failed: %d" % ctypes.get_errno())
    watched = {}
    for path in files:
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if not os.path.exists(path):
            with open(path, "wb") as out:
                out.write(b"\xff\xd8\xff\xe0canary of the page preview test")
        watch = libc.inotify_add_watch(descriptor, path.encode(), IN_OPEN | IN_ACCESS)
        if watch < 0:
            sys.exit("inotify_add_watch %s failed: %d" % (path, ctypes.get_errno()))
        watched[watch] = path
    log = open(log_path, "w", buffering=1)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    log.write("ready\n")
    while True:
        data = os.read(descriptor, 65536)
        offset = 0
        while offset + EVENT.size <= len(data):
            watch, mask, _, length = EVENT.unpack_from(data, offset)
            offset += EVENT.size + length
            path = watched.get(watch)
            if path is None:
                continue
            if mask & IN_OPEN:
                log.write("open %s\n" % path)
            if mask & IN_ACCESS:
                log.write("read %s\n" % path)


if __name__ == "__main__":
    main(sys.argv[1:])
