"""The benchmark's scorer and tables on small made-up outputs: what counts as a
recovered file, a usable carve, a time ratio, and which run the targets read."""

import hashlib
import io
import shutil
import struct
import tempfile
import unittest
import zipfile
from pathlib import Path

import benchmark
import filechecks
import report
import scoring
import targets
from runner import measure


def _entry(path, data, deleted=True):
    return scoring.ManifestEntry(False, deleted, len(data), path, False, False, hashlib.sha1(data).hexdigest())


class ScoringTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp())

    def tearDown(self):
        shutil.rmtree(self.folder)

    def write(self, name, data):
        path = self.folder / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        return path

    def test_a_file_padded_to_whole_clusters_is_scored_on_its_own_length(self):
        padded, exact, overlong = b"p" * 5000, b"e" * 700, b"o" * 100
        manifest = [_entry("/a/padded.bin", padded), _entry("/a/exact.bin", exact), _entry("/a/long.bin", overlong)]
        self.write("1", padded + b"s" * (8192 - 5000))  # two whole clusters of 4 KiB
        self.write("2", exact)
        self.write("3", overlong + b"x" * 5000)  # longer than its cluster: not padding
        scores = scoring.score_recovery(manifest, self.folder, with_paths=False, cluster=4096)
        self.assertAlmostEqual(scores["deleted content"], 2 / 3)
        self.assertEqual(scores["padded files"], 1)
        # Without the volume's cluster size only the exact copy counts.
        self.assertAlmostEqual(scoring.score_recovery(manifest, self.folder, with_paths=False)["deleted content"], 1 / 3)

    def test_a_padded_file_at_its_path_counts_for_the_path(self):
        data = b"q" * 3000
        self.write("a/q.bin", data + b"\0" * 1096)
        scores = scoring.score_recovery([_entry("/a/q.bin", data)], self.folder, cluster=4096)
        self.assertEqual(scores["deleted path+content"], 1.0)

    def test_a_listing_of_deleted_entries_alone_is_scored_on_the_deleted_files(self):
        manifest = [_entry("/live.txt", b"l", deleted=False), _entry("/gone.txt", b"g")]
        listed = scoring.fls_listing("r/r * 5:\tgone.txt\n")
        self.assertEqual(scoring.score_listing(scoring.deleted_only(manifest), listed), {"deleted listed": 1.0})
        self.assertEqual(scoring.score_listing(manifest, listed)["live listed"], 0.0)

    def test_the_cluster_size_comes_from_the_boot_sector(self):
        fat = bytearray(512)
        struct.pack_into("<HB", fat, 11, 512, 2)
        ntfs = bytearray(512)
        struct.pack_into("<HB", ntfs, 11, 512, 0xF4)  # 2^12 bytes
        self.assertEqual(scoring.cluster_bytes(self.write("fat.img", bytes(fat))), 1024)
        self.assertEqual(scoring.cluster_bytes(self.write("ntfs.img", bytes(ntfs))), 4096)

    def test_a_carve_is_usable_when_equal_or_opening_as_its_type(self):
        archive = io.BytesIO()
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_STORED) as z:
            z.writestr("member.bin", bytes(range(256)) * 40)
        good = archive.getvalue()
        image = self.write("disk.img", b"\0" * 4096 + good + b"\0" * 4096)
        manifest = self.folder / "carving.manifest"
        manifest.write_text(f"zip\t4096\t{len(good)}\t{hashlib.sha1(good).hexdigest()}\n")
        out = self.folder / "out"
        cases = [("equal", good, 1.0, 1.0),
                 ("trailing bytes", good + b"\0" * 3000, 1.0, 1.0),
                 ("a central directory entry broken", good[:-30] + b"\xff" * 30, 0.0, 0.0),
                 ("cut short", good[:-100], 0.0, 0.0)]
        for name, saved, found, usable in cases:
            with self.subTest(name):
                shutil.rmtree(out, ignore_errors=True)
                self.write("out/f00001.zip", saved)
                scores = scoring.score_carving(manifest, image, out)
                self.assertEqual(scores["known files found"], found)
                self.assertEqual(scores["zip usable"], usable)
                self.assertEqual(scores["known files usable"], usable)

    def test_each_type_check_takes_the_whole_file_and_refuses_one_cut_short(self):
        import content
        import random
        for kind, build in content.CARVING_TYPES.items():
            with self.subTest(kind):
                data = build(random.Random(7), 30_000)
                self.assertTrue(filechecks.opens_as(kind, data))
                self.assertTrue(filechecks.opens_as(kind, data + b"\0" * 200), "trailing bytes")
                # A ZIP archive's readers look for its directory in the last 64 KiB only.
                self.assertEqual(filechecks.opens_as(kind, data + b"\0" * 70_000), kind != "zip", "a long tail")
                self.assertFalse(filechecks.opens_as(kind, data[: len(data) - 700]), "cut short")


class ReportTest(unittest.TestCase):
    @staticmethod
    def row(tool, seconds, scores, exit_codes=(0,)):
        return {"mode": "quick", "image": "x", "tool": tool, "job": "recover", "seconds": seconds, "peak_mib": 1.0,
                "exit_code": exit_codes[-1], "exit_codes": list(exit_codes), "scores": scores}

    def test_no_time_ratio_under_50_ms_or_when_the_peer_wrote_nothing(self):
        # /usr/bin/time reads in steps of 10 ms: 0.01 s against 0.40 s is no ratio of 40.
        short = "- (a time under 50 ms, too short to time)"
        cases = [(0.50, 1.00, 3, 2.0), (0.005, 1.00, 3, short), (0.50, 0.004, 3, short), (0.01, 0.40, 3, short),
                 (0.05, 0.40, 3, 8.0), (0.50, 1.00, 0, "- (the peer wrote nothing)")]
        for ours, peer, written, expected in cases:
            with self.subTest(ours=ours, peer=peer, written=written):
                rows = [self.row("pelmo", ours, {"output files": 3}), self.row("peer", peer, {"output files": written})]
                self.assertEqual(report.ratios(rows)[0]["time peer/ours"], expected)

    def test_the_exit_code_is_shown_and_every_run_where_they_differ(self):
        out = io.StringIO()
        report.print_mode("t", [self.row("pelmo", 1.0, {}, (1, 1, 1)), self.row("peer", 1.0, {}, (0, 2, 0))], out)
        lines = out.getvalue().splitlines()
        rule = next(i for i, line in enumerate(lines) if line.strip().startswith("---"))
        self.assertTrue(lines[rule - 1].endswith("exit"))
        self.assertRegex(lines[rule + 1], r" 1$")
        self.assertRegex(lines[rule + 2], r" 0/2/0$")

    def test_scores_are_columns_and_no_ratio_reads_none(self):
        rows = [self.row("pelmo", 1.0, {"live content": 1.0, "deleted content": 0.5, "output files": 3}),
                self.row("peer", 2.0, {"live content": 0.5, "deleted content": 0.0, "output files": 2})]
        out = io.StringIO()
        report.print_mode("t", rows, out)
        text = out.getvalue()
        self.assertNotIn("None", text)
        lines = text.splitlines()
        scores = next(i for i, line in enumerate(lines) if line.split()[-2:] == ["content", "files"])
        self.assertEqual(lines[scores + 2].split()[-3:], ["100.0%", "50.0%", "3"])
        self.assertEqual(lines[scores + 3].split()[-3:], ["50.0%", "0.0%", "2"])
        ratio = report.ratios(rows)[0]
        self.assertEqual(ratio["recall ours/peer live content"], 2.0)
        self.assertNotIn("recall ours/peer deleted content", ratio, "no ratio over a peer's 0")


    def test_a_mode_without_throughput_has_no_throughput_column_and_short_runs_have_none(self):
        out = io.StringIO()
        report.print_mode("t", [self.row("pelmo", 1.0, {}), self.row("peer", 1.0, {})], out)
        self.assertNotIn("MiB/s", out.getvalue())
        self.assertEqual(report.throughput(100 << 20, 2.0), 50.0)
        self.assertIsNone(report.throughput(100 << 20, 0.01))
        rated = [dict(self.row("pelmo", 2.0, {}), mib_per_s=50.0), dict(self.row("peer", 0.01, {}), mib_per_s=None)]
        out = io.StringIO()
        report.print_mode("t", rated, out)
        lines = out.getvalue().splitlines()
        rule = next(i for i, line in enumerate(lines) if line.strip().startswith("---"))
        self.assertIn("MiB/s", lines[rule - 1])
        self.assertEqual(lines[rule + 1].split()[-2:], ["50", "0"])
        self.assertEqual(lines[rule + 2].split()[-2:], ["-", "0"])

    def test_our_exit_1_beside_a_peers_0_is_told_why(self):
        for ours, peer, told in ((1, 0, True), (0, 0, False), (1, 1, False)):
            with self.subTest(ours=ours, peer=peer):
                out = io.StringIO()
                report.print_mode("t", [self.row("pelmo", 1.0, {}, (ours,)), self.row("peer", 1.0, {}, (peer,))], out)
                self.assertEqual("names each such file in its report" in out.getvalue(), told)


class RunnerTest(unittest.TestCase):
    def test_a_median_pick_takes_the_middle_run_and_keeps_every_exit_code(self):
        with tempfile.TemporaryDirectory() as folder:
            counter = Path(folder) / "n"
            counter.write_text("0")
            # Runs of 0.3 s, 0.0 s and 0.15 s, exiting 3, 4 and 5.
            script = ("n=$(cat {0}); echo $((n+1)) > {0}; case $n in 0) sleep 0.3;; 2) sleep 0.15;; esac; "
                      "exit $((n+3))").format(counter)
            m = measure(["sh", "-c", script], repeat=3, pick="median")
        self.assertEqual(m.exit_codes, [3, 4, 5])
        self.assertEqual(m.exit_code, 5)


class TargetsTest(unittest.TestCase):
    def test_the_targets_read_only_the_modes_of_this_run(self):
        earlier = {"modes": {"trace": {"rows": [
            {"image": "carving", "tool": "pelmo", "job": "carve+save", "seconds": 1.0},
            {"image": "carving", "tool": "photorec", "job": "carve+save", "seconds": 2.0}]}}}
        self.assertTrue(targets.check(earlier["modes"]), "the earlier run's rows give a target")
        results = benchmark.record_run(earlier, {"partitions": {"rows": []}}, "now")
        self.assertEqual(results["targets"], [])
        self.assertIn("trace", results["modes"], "the earlier figures stay in the results")


if __name__ == "__main__":
    unittest.main()
