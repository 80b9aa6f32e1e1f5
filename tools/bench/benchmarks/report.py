"""Tables per mode: every tool's times (wall and CPU), peak memory, throughput
(where the mode has one) and exit code; its scores, one column each; then the
ratios against ours (recall ours/peer, time peer/ours, throughput ours/sequential
read), one column each. No time ratio and no throughput is given where a time is
under 50 ms (/usr/bin/time reads in steps of 10 ms: a reading of 0.01 s is
anything from 5 to 15 ms) or where the peer wrote nothing, and no recall ratio
where the peer's recall is 0."""

import re

OURS = "pelmo"
PEER_JOB_TO_OURS = {"analyse": "search", "list deleted only": "list"}
# Below this a wall time is a few steps of the clock: a ratio of two would be noise.
SHORTEST_TIMED = 0.05
TOO_SHORT = "- (a time under 50 ms, too short to time)"
# A score table wider than this many score columns goes on in a table below it.
SCORE_COLUMNS_PER_TABLE = 10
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
        return TOO_SHORT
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
                rates = ours["mib_per_s"], peer.get("mib_per_s")
                result.append({"image": peer["image"], "ours": ours["job"], "peer": "cat (sequential read)",
                               "throughput ours/cat": round(rates[0] / rates[1], 2) if None not in rates
                               else TOO_SHORT})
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


def _heading_pieces(text):
    """The pieces a heading may break between, each with whether it starts a word:
    at blanks, and after "-" and "+" ("deleted-" "fragmented", "path+" "content")."""
    pieces = []
    for word in text.split(" "):
        parts = re.findall(r"[^+-]*[+-]|[^+-]+", word) or [word]
        pieces += [(part, i == 0) for i, part in enumerate(parts)]
    return pieces


def _header_lines(text, width):
    """A column heading broken into lines of at most `width`."""
    lines, line = [], ""
    for piece, starts_word in _heading_pieces(text):
        glue = " " if line and starts_word else ""
        if line and len(line) + len(glue) + len(piece) > width:
            lines.append(line)
            line = piece
        else:
            line += glue + piece
    return lines + [line]


def print_table(columns, rows, out, indent="  "):
    """columns: (heading, alignment "<" or ">"); rows: lists of cell texts. Headings
    wrap onto several lines so that a column is as wide as its longest cell (at
    least 8 characters), never as its heading."""
    widths = []
    for i, (heading, _) in enumerate(columns):
        cells = max((len(r[i]) for r in rows), default=0)
        longest_word = max(len(piece) for piece, _ in _heading_pieces(heading))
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


def _shared_tables(items, keys_of):
    """Items grouped so that those with the same kind of values share a table: a
    group whose keys hold another's takes it in (a listing of deleted files only
    beside the full listings). Each group in the order of its first item, its
    items in their own order."""
    groups = []
    for index, item in enumerate(items):
        keys = keys_of(item)
        if not keys:
            continue
        home = next((g for g in groups if set(keys) <= set(g[0]) or set(g[0]) <= set(keys)), None)
        if home is None:
            groups.append([list(keys), [index]])
            continue
        if not set(keys) <= set(home[0]):
            home[0] = list(keys) + [k for k in home[0] if k not in keys]
        home[1].append(index)
    return [(keys, [items[i] for i in members]) for keys, members in groups]


def _print_tables(items, labels, values_of, cell, out, heading=lambda key: key):
    """The items' labels, then their values in columns: a table per kind of values,
    at most SCORE_COLUMNS_PER_TABLE value columns a table."""
    for keys, members in _shared_tables(items, values_of):
        for first in range(0, len(keys), SCORE_COLUMNS_PER_TABLE):
            shown = keys[first:first + SCORE_COLUMNS_PER_TABLE]
            columns = [(label, "<") for label in labels] + [(heading(k), ">") for k in shown]
            table = [[str(item[label]) for label in labels] + [cell(values_of(item).get(k)) for k in shown]
                     for item in members]
            print("", file=out)
            print_table(columns, table, out)


RECALL_PREFIX = "recall ours/peer "
RATIO_LABELS = ("image", "ours", "peer")


def _ratio_cell(value):
    if value is None:
        return NO_VALUE
    return f"{value:.2f}" if isinstance(value, (int, float)) else str(value)


def _ratio_values(line):
    return {k: v for k, v in line.items() if k not in RATIO_LABELS}


def print_environment(environment, out):
    """The machine and the tools' versions the figures were measured with."""
    print("=== Measured on ===", file=out)
    for key, value in environment.items():
        if isinstance(value, dict):
            value = ", ".join(f"{k} {v}" for k, v in value.items())
        print(f"  {key}: {value}", file=out)


def throughput(image_bytes, seconds):
    """MiB/s over the image, or None where the time is too short to divide by."""
    return round(image_bytes / (1 << 20) / seconds, 1) if seconds >= SHORTEST_TIMED else None


# Under a table where our saves end with 1 and a peer's with 0 for the same image.
OUR_EXIT_NOTE = ("exit: pelmo ends with 1 when a file it saved is not known to be whole (damaged, saved along a "
                 "guessed layout, overwritten, cut short or failed) and names each such file in its report; the "
                 "peers end with 0 whatever they wrote")


def print_mode(title, rows, out):
    print(f"\n=== {title} ===", file=out)
    print("(seconds: wall, and CPU: user + system of the tool and its children)", file=out)
    # A mode that reads no image through (a listing, a partition search) has no throughput column.
    rated = any(r.get("mib_per_s") is not None for r in rows)
    columns = [("image", "<"), ("tool", "<"), ("job", "<"), ("wall s", ">"), ("CPU s", ">"), ("peak MiB", ">")]
    columns += [("MiB/s", ">")] if rated else []
    columns += [("exit", ">")]
    table = []
    for r in rows:
        rate = [f"{r['mib_per_s']:.0f}" if r.get("mib_per_s") is not None else NO_VALUE] if rated else []
        cpu = f"{r['cpu_seconds']:.2f}" if "cpu_seconds" in r else NO_VALUE
        table.append([r["image"], r["tool"], r["job"], f"{r['seconds']:.2f}", cpu, f"{r['peak_mib']:.1f}"] + rate +
                     [exit_text(r)])
    print_table(columns, table, out)
    peers_whole = {r["image"] for r in rows if r["tool"] != OURS and r["exit_code"] == 0}
    if any(r["tool"] == OURS and r["exit_code"] == 1 and r["image"] in peers_whole for r in rows):
        print(f"\n{OUR_EXIT_NOTE}", file=out)
    if any(r["scores"] for r in rows):
        print("\nscores:", file=out)
        _print_tables(rows, ("image", "tool", "job"), lambda r: r["scores"], _cell, out)
    lines = ratios(rows)
    if lines:
        print("\nratios: time peer/ours, throughput ours/cat, and recall ours/peer for each score (none where the "
              "peer's is 0):", file=out)
        _print_tables(lines, RATIO_LABELS, _ratio_values, _ratio_cell, out,
                      heading=lambda key: key.removeprefix(RECALL_PREFIX))
    return lines
