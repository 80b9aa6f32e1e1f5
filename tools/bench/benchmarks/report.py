"""Tables per mode: every tool's times (wall and CPU), peak memory and exit code;
its scores, one column each; then the ratios against ours (recall ours/peer,
time peer/ours, throughput ours/sequential read), one column each. No time ratio
is given where a time is under 10 ms (below what /usr/bin/time resolves) or where
the peer wrote nothing, and no recall ratio where the peer's recall is 0."""

OURS = "pelmo"
PEER_JOB_TO_OURS = {"analyse": "search", "list deleted only": "list"}
SHORTEST_TIMED = 0.01
# A score table wider than this many score columns goes on in a table below it.
SCORE_COLUMNS_PER_TABLE = 8
NO_VALUE = "-"


def _pct(value):
    return NO_VALUE if value is None else f"{100 * value:.1f}%"


def _cell(value):
    if value is None:
        return NO_VALUE
    if isinstance(value, float):
        return _pct(value)
    return str(value)


def _our_row(rows, peer):
    wanted = PEER_JOB_TO_OURS.get(peer["job"], peer["job"])
    candidates = [r for r in rows if r["tool"] == OURS and r["image"] == peer["image"]]
    for job in (wanted, "scan+" + wanted):
        for r in candidates:
            if r["job"] == job:
                return r
    return None


def _time_ratio(peer, ours):
    """peer/ours, or why there is none."""
    if peer["scores"].get("output files", peer["scores"].get("files")) == 0:
        return "- (the peer wrote nothing)"
    if min(peer["seconds"], ours["seconds"]) < SHORTEST_TIMED:
        return "- (a time under 10 ms)"
    return round(peer["seconds"] / ours["seconds"], 2)


def exit_text(row):
    """The exit code, or every run's where they differ."""
    codes = row.get("exit_codes") or [row["exit_code"]]
    return str(codes[0]) if len(set(codes)) == 1 else "/".join(str(c) for c in codes)


def ratios(rows):
    """One line per peer row: its figures against ours for the same job. A recall
    ratio is left out where the peer found nothing of the group (no ratio to give)."""
    result = []
    for peer in rows:
        if peer["tool"] == OURS:
            continue
        if peer["tool"] == "cat":
            for ours in (r for r in rows if r["tool"] == OURS and r["image"] == peer["image"] and "mib_per_s" in r):
                result.append({"image": peer["image"], "ours": ours["job"], "peer": "cat (sequential read)",
                               "throughput ours/cat": round(ours["mib_per_s"] / peer["mib_per_s"], 2)})
            continue
        ours = _our_row(rows, peer)
        if ours is None:
            continue
        line = {"image": peer["image"], "ours": ours["job"], "peer": f"{peer['tool']} ({peer['job']})",
                "time peer/ours": _time_ratio(peer, ours)}
        for key, value in peer["scores"].items():
            mine = ours["scores"].get(key)
            if isinstance(value, float) and isinstance(mine, float) and value != 0:
                line[f"recall ours/peer {key}"] = round(mine / value, 3)
        result.append(line)
    return result


def _header_lines(text, width):
    """A column heading broken at blanks into lines of at most `width`."""
    lines, line = [], ""
    for word in text.split(" "):
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = f"{line} {word}" if line else word
    return lines + [line]


def print_table(columns, rows, out, indent="  "):
    """columns: (heading, alignment "<" or ">"); rows: lists of cell texts. Headings
    wrap onto several lines so that a column is as wide as its longest cell (at
    least 8 characters), never as its heading."""
    widths = []
    for i, (heading, _) in enumerate(columns):
        cells = max((len(r[i]) for r in rows), default=0)
        longest_word = max(len(w) for w in heading.split(" "))
        widths.append(max(cells, longest_word, 8 if i >= 1 else 0))
    headings = [_header_lines(h, w) for (h, _), w in zip(columns, widths)]
    depth = max(len(h) for h in headings)
    for level in range(depth):
        parts = []
        for (heading_lines, (_, align), width) in zip(headings, columns, widths):
            # Headings sit on the last lines, above their cells.
            at = level - (depth - len(heading_lines))
            parts.append(f"{heading_lines[at] if at >= 0 else '':{align}{width}}")
        print(indent + "  ".join(parts).rstrip(), file=out)
    print(indent + "  ".join("-" * w for w in widths), file=out)
    for r in rows:
        print(indent + "  ".join(f"{c:{a}{w}}" for c, (_, a), w in zip(r, columns, widths)).rstrip(), file=out)


def _score_tables(rows, out):
    """The scores as columns: rows with the same kind of scores share a table."""
    groups = {}
    for r in rows:
        if r["scores"]:
            groups.setdefault(tuple(r["scores"]), []).append(r)
    merged = {}
    for keys, members in groups.items():
        # Listings with and without some groups (deleted only) share one table.
        home = next((k for k in merged if set(keys) <= set(k) or set(k) <= set(keys)), None)
        if home is None:
            merged[keys] = members
        else:
            union = home if set(keys) <= set(home) else keys
            merged[union] = merged.pop(home) + members
    for keys, members in merged.items():
        for first in range(0, len(keys), SCORE_COLUMNS_PER_TABLE):
            shown = keys[first:first + SCORE_COLUMNS_PER_TABLE]
            columns = [("image", "<"), ("tool", "<"), ("job", "<")] + [(k, ">") for k in shown]
            table = [[r["image"], r["tool"], r["job"]] + [_cell(r["scores"].get(k)) for k in shown] for r in members]
            print("", file=out)
            print_table(columns, table, out)


RECALL_PREFIX = "recall ours/peer "


def _ratio_cell(value):
    if value is None:
        return NO_VALUE
    return f"{value:.2f}" if isinstance(value, (int, float)) else str(value)


def _ratio_table(lines, out):
    keys = []
    for line in lines:
        keys += [k for k in line if k not in ("image", "ours", "peer") and k not in keys]
    for first in range(0, len(keys), SCORE_COLUMNS_PER_TABLE):
        shown = keys[first:first + SCORE_COLUMNS_PER_TABLE]
        # The recall columns are named by their score alone under the table's heading.
        columns = [("image", "<"), ("ours", "<"), ("peer", "<")] + [(k.removeprefix(RECALL_PREFIX), ">") for k in shown]
        table = [[l["image"], l["ours"], l["peer"]] + [_ratio_cell(l.get(k)) for k in shown] for l in lines]
        print("", file=out)
        print_table(columns, table, out)


def print_environment(environment, out):
    """The machine and the tools' versions the figures were measured with."""
    print("=== Measured on ===", file=out)
    for key, value in environment.items():
        if isinstance(value, dict):
            value = ", ".join(f"{k} {v}" for k, v in value.items())
        print(f"  {key}: {value}", file=out)


def print_mode(title, rows, out):
    print(f"\n=== {title} ===", file=out)
    columns = [("image", "<"), ("tool", "<"), ("job", "<"), ("wall s", ">"), ("CPU s (user+sys)", ">"),
               ("peak MiB", ">"), ("MiB/s", ">"), ("exit", ">")]
    table = []
    for r in rows:
        rate = f"{r['mib_per_s']:.0f}" if "mib_per_s" in r else NO_VALUE
        cpu = f"{r['cpu_seconds']:.2f}" if "cpu_seconds" in r else NO_VALUE
        table.append([r["image"], r["tool"], r["job"], f"{r['seconds']:.2f}", cpu, f"{r['peak_mib']:.1f}", rate,
                      exit_text(r)])
    print_table(columns, table, out)
    if any(r["scores"] for r in rows):
        print("\nscores:", file=out)
        _score_tables(rows, out)
    lines = ratios(rows)
    if lines:
        print("\nratios: time peer/ours, throughput ours/cat, and recall ours/peer for each score (none where the "
              "peer's is 0):", file=out)
        _ratio_table(lines, out)
    return lines
