"""The engine's targets, checked against the rows of one benchmark run: a target
whose mode did not run in it is not checked."""

OURS = "pelmo"
GROUPS_WITHOUT_FRAGMENTS = ("live", "deleted", "sparse")


def _rows(results, mode):
    return results.get(mode, {}).get("rows", [])


def _find(rows, image, tool, job):
    return next((r for r in rows if r["image"] == image and r["tool"] == tool and r["job"] == job), None)


def _recall_equal(rows):
    worst = []
    pairs = {"recover": ("tsk_recover -e", "recover"), "list": ("fls -r -p", "list")}
    for ours in (r for r in rows if r["tool"] == OURS and r["job"] in pairs):
        peer_tool, peer_job = pairs[ours["job"]]
        peer = _find(rows, ours["image"], peer_tool, peer_job)
        if peer is None:
            continue
        for key, value in peer["scores"].items():
            if key.split(" ")[0] not in GROUPS_WITHOUT_FRAGMENTS or not isinstance(value, float):
                continue
            mine = ours["scores"].get(key) or 0.0
            if mine + 1e-9 < value:
                worst.append(f"{ours['image']} {key}: ours {100 * mine:.2f}% < {peer_tool} {100 * value:.2f}%")
    return worst


def _faster(rows, image, our_job, peers):
    ours = _find(rows, image, OURS, our_job)
    times = [(r["seconds"], f"{r['tool']} ({r['job']})") for r in rows
             if r["image"] == image and (r["tool"], r["job"]) in peers]
    if ours is None or not times:
        return None, "not run"
    best, name = min(times)
    return ours["seconds"] <= best, f"ours {ours['seconds']:.2f} s, fastest peer {name} {best:.2f} s"


def check(results):
    checks = []
    quick = _rows(results, "quick")
    if quick:
        shortfalls = _recall_equal(quick)
        checks.append(("Quick Scan recall equal to The Sleuth Kit's on every non-fragmented case",
                       not shortfalls, "; ".join(shortfalls) or "equal or better everywhere (path+content, listing)"))
        for job, peers in (("list", {("fls -r -p", "list"), ("fls -r -d -p", "list deleted only")}),
                           ("recover", {("tsk_recover -e", "recover")})):
            met, text = _faster(quick, "ntfs-100k", job, peers)
            checks.append((f"Quick Scan of the 100,000-file NTFS volume ({job}) at least as fast as the fastest peer",
                           met, text))
        named = _find(quick, "fat32-overwritten", OURS, "recover (every file named)")
        if named:
            checks.append(("A save that names 65,534 overwritten files ends within 1 s", named["seconds"] < 1.0,
                           f"{named['seconds']:.2f} s (scan, save and report)"))
        ours = _find(quick, "ntfs-100k", OURS, "list")
        if ours:
            files = 100_000
            projected = ours["peak_mib"] * 1_000_000 / files  # all of the peak counted as per-file: an upper bound
            checks.append(("Memory under 1 GiB for a million files", projected < 1024,
                           f"{ours['peak_mib']:.1f} MiB peak for 100,000+ files, so at most {projected:.0f} MiB "
                           f"for a million (linear projection, not a measured million-file run)"))
    trace = _rows(results, "trace")
    if trace:
        met, text = _faster(trace, "carving", "carve+save", {("photorec", "carve+save"), ("foremost", "carve+save")})
        checks.append(("File Trace on the carving image at least as fast as the fastest peer", met, text))
    for mode, jobs in (("extensive", ("raw scan fat32", "raw scan ntfs")), ("trace", ("carve (list)",))):
        rows = _rows(results, mode)
        cat = _find(rows, "carving", "cat", "sequential read")
        for job in jobs:
            ours = _find(rows, "carving", OURS, job)
            if cat and ours and None not in (ours.get("mib_per_s"), cat.get("mib_per_s")):
                ratio = ours["mib_per_s"] / cat["mib_per_s"]
                checks.append((f"{job} throughput at least half of sequential reading (warm cache)", ratio >= 0.5,
                               f"{ours['mib_per_s']:.0f} MiB/s against cat {cat['mib_per_s']:.0f} MiB/s = {ratio:.2f}"))
    checks += _program_checks(_rows(results, "program"))
    return [{"target": t, "met": m, "figures": f} for t, m, f in checks]


def _program_checks(rows):
    """Where a user of the program waits, under Wine."""
    checks = []
    painted = _find(rows, "-", OURS, "start: painted")
    if painted:
        checks.append(("Main window painted under 2 s after the start", painted["seconds"] < 2.0,
                       f"{painted['seconds']:.2f} s (median of {painted['scores']['runs']} starts)"))
    for r in (r for r in rows if r["tool"] == OURS and r["job"].startswith("list ")):
        if r["scores"]["rows"] >= 1000:
            checks.append((f"A folder of 1,000+ rows listed under 0.5 s ({r['job'][5:]})", r["seconds"] < 0.5,
                           f"{r['scores']['rows']} rows in {r['seconds']:.3f} s"))
    ours, cli = _find(rows, "fat32", OURS, "save"), _find(rows, "fat32", "pelmo-cli", "save")
    if ours and cli:
        ratio = ours["seconds"] / max(cli["seconds"], 0.01)
        checks.append(("The program's save within 1.5x of pelmo-cli's on the same image", ratio <= 1.5,
                       f"program {ours['seconds']:.2f} s ({ours['scores']['files']} files), pelmo-cli "
                       f"{cli['seconds']:.2f} s ({cli['scores']['files']} files) = {ratio:.2f}x"))
    wine_cli = _find(rows, "fat32", "pelmo-cli (Wine)", "save")
    if ours and wine_cli:
        ratio = ours["seconds"] / max(wine_cli["seconds"], 0.01)
        checks.append(("The program's save within 1.5x of pelmo-cli's under the same Wine", ratio <= 1.5,
                       f"program {ours['seconds']:.2f} s, pelmo-cli.exe under Wine {wine_cli['seconds']:.2f} s "
                       f"({wine_cli['scores']['files']} files) = {ratio:.2f}x"))
    find = _find(rows, "ntfs-100k", OURS, "find *")
    if find:
        checks.append(("Find File(s) * lists 10,000+ rows a second", find["scores"]["rows/s"] >= 10000,
                       f"{find['scores']['rows']} rows in {find['seconds']:.2f} s"))
    million = _find(rows, "ntfs-1m", OURS, "find *")
    if million:
        for job, what in (("find: Start answers", "Start"), ("find: Stop ends", "Stop"), ("find: close", "Closing")):
            r = _find(rows, "ntfs-1m", OURS, job)
            if r:
                checks.append((f"{what} answers within 1 s with a million rows in Find File(s)", r["seconds"] < 1.0,
                               f"{r['seconds']:.3f} s"))
        checks.append(("A million rows of Find File(s) take under 100 MiB", _mib(million) < 100,
                       f"{million['scores']['memory']} for {million['scores']['rows']} rows, listed in "
                       f"{million['seconds']:.1f} s"))
    return checks


def _mib(row):
    return float(row["scores"]["memory"].split()[0])


def print_checks(checks, out, modes):
    print(f"\n=== Targets (from this run's modes: {', '.join(modes)}) ===", file=out)
    for c in checks:
        state = "not run" if c["met"] is None else ("MET" if c["met"] else "MISSED")
        print(f"  [{state:>6}] {c['target']}: {c['figures']}", file=out)
