"""The preview rows of crafted files: the files of
preview/tests/scripts/write_crafted_files.py (its CRAFTED table, in its order),
each previewed in a program of its own from the root of the preview's drive, then
the small text after it. For each: the time until its viewer settled, the longest
the program took to answer meanwhile, and its working set and private memory at
their peak and after the next preview, beside what it held before the click."""

import importlib.util
from pathlib import Path


def _crafted_table(source):
    """CRAFTED and AFTER_EACH of the writer script, which makes the files."""
    path = Path(source) / "preview/tests/scripts/write_crafted_files.py"
    spec = importlib.util.spec_from_file_location("write_crafted_files", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def write_files(source, folder):
    """Writes the crafted files and the small text into `folder`; their paths."""
    writer = _crafted_table(source)
    writer.main([str(folder)])
    names = [name for name, _, _, _ in writer.CRAFTED] + [writer.AFTER_EACH[0]]
    return [Path(folder) / name for name in names]


def rows(wine, drive, make_row):
    """One row a crafted file, each previewed in a program of its own."""
    writer = _crafted_table(wine.source)
    after = writer.AFTER_EACH[0]
    result = []
    for name, builder, _, _ in writer.CRAFTED:
        job = f"preview crafted {name} ({builder.__name__.replace('_', ' ')})"
        # The drawing library, as an installation that shows drawings has it.
        library = wine.windows_build / "preview/readers/dxf"
        for line in wine.drive("crafted", drive.upper(), name, after,
                               extra_env={"WINEPATH": wine.windows_path(library)}):
            set_before, private_before = line["working_set_before_mib"], line["private_before_mib"]
            scores = {"shown": line["shown"],
                      "longest unanswered": f"{line['longest_wait_s']:.2f} s",
                      "peak working set": f"+{line['working_set_peak_mib'] - set_before:.0f} MiB",
                      "peak private": f"+{line['private_peak_mib'] - private_before:.0f} MiB"}
            if line["working_set_after_next_mib"] >= 0:
                scores["after next preview"] = f"+{line['working_set_after_next_mib'] - set_before:.0f} MiB"
            row = make_row("preview", "pelmo", job, line["seconds"], scores, (wine.exit_code,))
            row["peak_mib"] = float(line["working_set_peak_mib"] - set_before)
            result.append(row)
    return result
