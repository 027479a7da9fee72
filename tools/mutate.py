#!/usr/bin/env python3
"""Mutation testing for this project: seeds one small fault at a time into the product's
sources and checks that a test fails on it.

    tools/mutate.py dongle settings                     every mutant of two folders
    tools/mutate.py --per-file 3 --seed 7 cli          three per file, the same ones each run
    tools/mutate.py --max 40 settings/IniFile.cpp      a sample of one file's mutants
    tools/mutate.py --list checks                      show the mutants, run nothing

Mutants come from the source text, with comments, string and character literals and
preprocessor lines left alone: relational operators (< <=, > >=, == !=), && ||, a dropped
'!', binary + -, integer literals one up and one down (0 and 1 swap), a returned bool or
enumerator changed to another value of its type, and a call statement whose result is
unused removed.

Each mutant is written into a scratch copy of the checkout (never the working tree), built
incrementally (ccache makes the switch back to the original a cache hit), and tested by the
test programs that contain the mutated code: for a .cpp file those that link its object,
for a header those that link an object including it. The programs run fastest first, each
stopping at its first failing test (--gtest_fail_fast); the fault sweep is left out. A
mutant that does not compile is "stillborn" and not counted as tried; a header whose
mutants would rebuild more than --max-objects objects is left out as "too costly".

Survivors listed in tools/mutate-equivalent.txt (with the reason they cannot or need not be
caught) are reported as "equivalent" and not as survivors. The report goes to stdout and to
--report (default: SCRATCH/report.md). Exit status: 0 when no survivor is left, 1 otherwise,
2 on a usage or set-up error.
"""

from __future__ import annotations

import argparse
import dataclasses
import json
import os
import random
import re
import shutil
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
DEFAULT_SCRATCH = Path(os.environ.get("TMPDIR", "/tmp")) / "ombrel-mutate"
EQUIVALENTS = ROOT / "tools" / "mutate-equivalent.txt"
SOURCE_SUFFIXES = (".cpp", ".h")
# Tests that only run every operation under every fault; far too slow per mutant, and what
# they find the focused tests find too.
EXCLUDED_TESTS = "-FaultSweep*:*/FaultSweep.*"


# ---------------------------------------------------------------------------------------
# Reading C++ source: which characters are code


def code_mask(text: str) -> str:
    """The text with comments, string/character literals and preprocessor lines blanked
    out (same length, line breaks kept), so patterns only ever match code."""
    out = list(text)
    i, n = 0, len(text)
    at_line_start = True

    def blank(a: int, b: int) -> None:
        for k in range(a, min(b, n)):
            if out[k] != "\n":
                out[k] = " "

    while i < n:
        c = text[i]
        if c == "\n":
            at_line_start = True
            i += 1
            continue
        if at_line_start and c in " \t":
            i += 1
            continue
        if at_line_start and c == "#":
            # A preprocessor line, with its continuations.
            j = i
            while j < n:
                e = text.find("\n", j)
                if e < 0:
                    e = n
                if e > 0 and text[e - 1] == "\\":
                    j = e + 1
                    continue
                break
            blank(i, e)
            i = e
            continue
        at_line_start = False
        if text.startswith("//", i):
            e = text.find("\n", i)
            e = n if e < 0 else e
            blank(i, e)
            i = e
        elif text.startswith("/*", i):
            e = text.find("*/", i + 2)
            e = n if e < 0 else e + 2
            blank(i, e)
            i = e
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not _ident(text[i - 1])):
            m = re.match(r'R"([^()\\ ]{0,16})\(', text[i:])
            if m:
                end = text.find(")" + m.group(1) + '"', i + m.end())
                e = n if end < 0 else end + len(m.group(1)) + 2
                blank(i, e)
                i = e
            else:
                i += 1
        elif c in "\"'":
            if c == "'" and i > 0 and text[i - 1].isalnum():
                i += 1  # a digit separator: 1'000
                continue
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            blank(i, j + 1)
            i = j + 1
        else:
            i += 1
    return "".join(out)


def _ident(ch: str) -> bool:
    return ch.isalnum() or ch == "_"


# ---------------------------------------------------------------------------------------
# Mutants


@dataclasses.dataclass(frozen=True)
class Mutant:
    path: str  # relative to the checkout
    start: int  # offset of the replaced text
    end: int
    replacement: str
    line: int
    change: str  # "a -> b", as the report and the equivalents list name it
    source_line: str  # the original line, stripped

    def apply(self, text: str) -> str:
        return text[: self.start] + self.replacement + text[self.end :]

    @property
    def key(self) -> tuple[str, str, str]:
        return (self.path, self.change, self.source_line)


SWAPS = {"<": "<=", "<=": "<", ">": ">=", ">=": ">", "==": "!=", "!=": "==",
         "&&": "||", "||": "&&", "+": "-", "-": "+", "+=": "-=", "-=": "+="}
BINARY_OPERATOR = re.compile(r"(?<=\s)(<=|>=|==|!=|&&|\|\||\+=|-=|<|>|\+|-)(?=\s)")
NEGATION = re.compile(r"(?<![\w)\]!=<>])!(?=[\w(])")
INTEGER = re.compile(r"(?<![\w.'])(0[xX][0-9a-fA-F']+|[0-9][0-9']*)([uUlLzZ]*)(?![\w.'])")
PURE_SPECIFIER = re.compile(r"\)\s*(?:const\s*)?(?:noexcept\s*)?(?:override\s*)?=\s*\Z")
RETURN_VALUE = re.compile(r"\breturn\s+((?:true|false)|(?:[A-Za-z_]\w*::)+[A-Za-z_]\w*)\s*;")
CALL_STATEMENT = re.compile(
    r"^(\s*)((?:[A-Za-z_]\w*(?:::|\.|->))*[A-Za-z_]\w*\s*\(.*\)\s*;)\s*$")
NOT_A_CALL = {"return", "if", "while", "for", "switch", "case", "delete", "throw", "else",
              "do", "sizeof", "static_assert", "co_return", "co_await", "goto", "new"}
ENUM = re.compile(r"\benum\s+class\s+(\w+)(?:\s*:\s*[\w:]+)?\s*\{([^}]*)\}")


def enum_values(masked_texts: list[str]) -> dict[str, list[str]]:
    values: dict[str, list[str]] = {}
    for masked in masked_texts:
        for m in ENUM.finditer(masked):
            names = [v.split("=")[0].strip() for v in m.group(2).split(",")]
            names = [v for v in names if re.fullmatch(r"[A-Za-z_]\w*", v)]
            if len(names) >= 2:
                values.setdefault(m.group(1), names)
    return values


def balanced(s: str) -> bool:
    depth = 0
    for ch in s:
        depth += ch == "("
        depth -= ch == ")"
        if depth < 0:
            return False
    return depth == 0


def bumped(literal: str, suffix: str) -> list[str]:
    digits = literal.replace("'", "")
    hexadecimal = digits[:2] in ("0x", "0X")
    value = int(digits, 16 if hexadecimal else 10)
    out = []
    for v in (value + 1, value - 1):
        if v < 0:
            continue
        if hexadecimal:
            body = format(v, "X" if any(ch.isupper() for ch in digits[2:]) else "x")
            out.append(digits[:2] + body.zfill(len(digits) - 2) + suffix)
        else:
            out.append(str(v) + suffix)
    return out


def mutants_of(path: str, text: str, enums: dict[str, list[str]]) -> list[Mutant]:
    masked = code_mask(text)
    line_starts = [0] + [i + 1 for i, ch in enumerate(text) if ch == "\n"]

    def line_of(offset: int) -> int:
        lo, hi = 0, len(line_starts) - 1
        while lo < hi:
            mid = (lo + hi + 1) // 2
            if line_starts[mid] <= offset:
                lo = mid
            else:
                hi = mid - 1
        return lo + 1

    def source_line(offset: int) -> str:
        n = line_of(offset)
        end = text.find("\n", line_starts[n - 1])
        return text[line_starts[n - 1] : end if end >= 0 else len(text)].strip()

    found: list[Mutant] = []

    def add(start: int, end: int, replacement: str, change: str) -> None:
        found.append(Mutant(path, start, end, replacement, line_of(start), change,
                            source_line(start)))

    def joins_text(start: int, end: int) -> bool:
        # A string literal (or a translated one) on either side: text joined with `+`,
        # which `-` would only turn into a build error.
        before = text[:start].rstrip()
        after = text[end:].lstrip()
        return before.endswith('"') or after.startswith('"') or after.startswith("_(")

    for m in BINARY_OPERATOR.finditer(masked):
        op = m.group(1)
        if op in ("+", "-", "+=", "-=") and joins_text(m.start(1), m.end(1)):
            continue
        add(m.start(1), m.end(1), SWAPS[op], f"{op} -> {SWAPS[op]}")
    for m in NEGATION.finditer(masked):
        add(m.start(), m.end(), "", "! dropped")
    for m in INTEGER.finditer(masked):
        # A pure virtual's "= 0" and the numbers of an attribute are no values.
        if PURE_SPECIFIER.search(masked, 0, m.start()) and masked[m.end():].lstrip().startswith(";"):
            continue
        if "__attribute__" in source_line(m.start()):
            continue
        for other in bumped(m.group(1), m.group(2)):
            add(m.start(), m.end(), other, f"{m.group(0)} -> {other}")
    for m in RETURN_VALUE.finditer(masked):
        value = m.group(1)
        if value in ("true", "false"):
            other = "false" if value == "true" else "true"
        else:
            scope, _, name = value.rpartition("::")
            names = enums.get(scope.split("::")[-1])
            if not names or name not in names:
                continue
            other = scope + "::" + names[(names.index(name) + 1) % len(names)]
        add(m.start(1), m.end(1), other, f"return {value} -> return {other}")
    offset = 0
    for line in masked.split("\n"):
        m = CALL_STATEMENT.match(line)
        if m:
            call = m.group(2)
            first = re.match(r"[A-Za-z_]\w*", call).group(0)
            if (first not in NOT_A_CALL and not first.isupper() and balanced(call)
                    and "=" not in call.split("(")[0]):
                start = offset + m.start(2)
                add(start, offset + m.end(2), ";", "call removed")
        offset += len(line) + 1
    return found


# ---------------------------------------------------------------------------------------
# The scratch copy and its build


def run(cmd: list[str], cwd: Path | None = None, timeout: float | None = None,
        env: dict[str, str] | None = None) -> subprocess.CompletedProcess:
    return subprocess.run(cmd, cwd=cwd, timeout=timeout, env=env, text=True,
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT)


def sync_sources(src: Path) -> None:
    """Copies the checkout's files into the scratch tree, only those that differ, so the
    scratch build stays incremental (and a mutant left behind by an interrupted run is
    replaced by the original)."""
    listed = run(["git", "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                 cwd=ROOT)
    if listed.returncode != 0:
        sys.exit("mutate: not a git checkout: " + str(ROOT))
    for name in filter(None, listed.stdout.split("\0")):
        origin, copy = ROOT / name, src / name
        if not origin.is_file():
            continue
        data = origin.read_bytes()
        if copy.is_file() and copy.read_bytes() == data:
            continue
        copy.parent.mkdir(parents=True, exist_ok=True)
        copy.write_bytes(data)
        shutil.copymode(origin, copy)


class ScratchBuild:
    def __init__(self, scratch: Path, jobs: int):
        self.src = scratch / "src"
        # Laid out as a checkout's own build, and configured as the test command does, so
        # ccache finds what other checkouts of the same sources compiled.
        self.build = self.src / "build"
        self.jobs = jobs
        self.env = dict(os.environ, QT_QPA_PLATFORM="offscreen", CCACHE_BASEDIR=str(self.src))

    def configure(self) -> None:
        self.src.mkdir(parents=True, exist_ok=True)
        sync_sources(self.src)
        if (self.build / "build.ninja").exists():
            return
        args = ["cmake", "-S", str(self.src), "-B", str(self.build), "-G", "Ninja",
                "-DOMBREL_WERROR=ON", "-DOMBREL_TESTS=ON", "-DOMBREL_BENCH=OFF",
                "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON"]
        if shutil.which("ccache"):
            args += ["-DCMAKE_CXX_COMPILER_LAUNCHER=ccache", "-DCMAKE_C_COMPILER_LAUNCHER=ccache"]
        done = run(args, env=self.env)
        if done.returncode != 0:
            sys.exit("mutate: cmake failed:\n" + done.stdout[-3000:])

    def ninja(self, targets: list[str], timeout: float | None = None) -> bool:
        try:
            done = run(["ninja", "-C", str(self.build), f"-j{self.jobs}", *targets],
                       env=self.env, timeout=timeout)
        except subprocess.TimeoutExpired:
            return False
        self.last_output = done.stdout
        return done.returncode == 0

    def test_programs(self) -> dict[str, dict]:
        """Each test program with the environment and folder CTest runs it with."""
        done = subprocess.run(["ctest", "--test-dir", str(self.build), "--show-only=json-v1"],
                              env=self.env, text=True, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
        programs: dict[str, dict] = {}
        for test in json.loads(done.stdout or "{}").get("tests", []):
            command = test.get("command") or []
            if not command or not command[0].startswith(str(self.build)):
                continue  # scripts, not programs of ours
            props = {p["name"]: p["value"] for p in test.get("properties", [])}
            if not any(a.startswith("--gtest_filter") for a in command):
                continue
            programs.setdefault(command[0], {
                "env": dict(kv.split("=", 1) for kv in props.get("ENVIRONMENT", []) if "=" in kv),
                "cwd": props.get("WORKING_DIRECTORY", str(self.build)),
            })
        return programs

    def objects_by_source(self) -> dict[str, str]:
        commands = json.loads((self.build / "compile_commands.json").read_text())
        out = {}
        for c in commands:
            source = os.path.relpath(os.path.join(c["directory"], c["file"]), self.src)
            output = c.get("output") or re.search(r"-o (\S+)", c["command"]).group(1)
            out.setdefault(source, os.path.relpath(os.path.join(c["directory"], output),
                                                   self.build))
        return out

    def headers_by_object(self) -> dict[str, set[str]]:
        done = run(["ninja", "-C", str(self.build), "-t", "deps"], env=self.env)
        out: dict[str, set[str]] = {}
        current = None
        for line in done.stdout.splitlines():
            if line and not line.startswith(" "):
                current = line.split(":")[0]
                out[current] = set()
            elif current and line.strip():
                dep = os.path.normpath(os.path.join(self.build, line.strip()))
                if dep.startswith(str(self.src) + os.sep):
                    out[current].add(os.path.relpath(dep, self.src))
        return out

    def inputs(self, program: str) -> set[str]:
        target = os.path.relpath(program, self.build)
        done = run(["ninja", "-C", str(self.build), "-t", "inputs", target], env=self.env)
        return set(done.stdout.split())


def run_program(program: str, info: dict, timeout: float) -> str:
    """'pass', 'fail' or 'timeout'."""
    env = {**os.environ, "QT_QPA_PLATFORM": "offscreen", **info["env"]}
    try:
        done = subprocess.run([program, "--gtest_fail_fast", f"--gtest_filter={EXCLUDED_TESTS}"],
                              cwd=info["cwd"], env=env, timeout=timeout,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              start_new_session=True)
    except subprocess.TimeoutExpired:
        return "timeout"
    return "pass" if done.returncode == 0 else "fail"


# ---------------------------------------------------------------------------------------
# Equivalents list: "path | change | original line | reason"


def read_equivalents(path: Path) -> set[tuple[str, str, str]]:
    keys = set()
    if not path.exists():
        return keys
    for raw in path.read_text(encoding="utf-8").splitlines():
        if not raw.strip() or raw.lstrip().startswith("#"):
            continue
        parts = [p.strip() for p in raw.split(" | ")]
        if len(parts) < 4 or not parts[3]:
            sys.exit(f"mutate: {path}: every entry needs path | change | line | reason: {raw}")
        keys.add((parts[0], parts[1], parts[2]))
    return keys


# ---------------------------------------------------------------------------------------


def source_files(targets: list[str]) -> list[str]:
    files = []
    for t in targets:
        p = (ROOT / t).resolve()
        if p.is_file():
            files.append(os.path.relpath(p, ROOT))
        elif p.is_dir():
            files += sorted(os.path.relpath(f, ROOT) for f in p.rglob("*")
                            if f.suffix in SOURCE_SUFFIXES and f.is_file())
        else:
            sys.exit(f"mutate: no such file or folder: {t}")
    return files


def folder_of(path: str) -> str:
    return path.split("/")[0]


def choose(all_mutants: list[Mutant], per_file: int | None, limit: int | None,
           seed: int) -> list[Mutant]:
    rng = random.Random(seed)
    chosen = all_mutants
    if per_file:
        by_file: dict[str, list[Mutant]] = {}
        for m in all_mutants:
            by_file.setdefault(m.path, []).append(m)
        chosen = []
        for path in sorted(by_file):
            group = by_file[path]
            chosen += rng.sample(group, min(per_file, len(group)))
    if limit is not None and len(chosen) > limit:
        chosen = rng.sample(chosen, limit)
    return sorted(chosen, key=lambda m: (m.path, m.start, m.replacement))


SURVIVOR_LINE = re.compile(r"^- `(?P<path>[^`:]+):\d+`: (?P<change>.+?) in `(?P<line>.*)`$")


def survivors_in(report: Path) -> set[tuple[str, str, str]]:
    """The survivors of an earlier report, by path, change and line text (lines may move)."""
    found = set()
    for line in report.read_text(encoding="utf-8").splitlines():
        if m := SURVIVOR_LINE.match(line):
            found.add((m["path"], m["change"], m["line"]))
    return found


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("paths", nargs="+", help="source folders or files of the product")
    parser.add_argument("--max", type=int, help="at most this many mutants (a seeded sample)")
    parser.add_argument("--per-file", type=int, help="at most this many mutants per file")
    parser.add_argument("--seed", type=int, default=1, help="the sample's seed (default 1)")
    parser.add_argument("--timeout", type=float, default=None,
                        help="seconds per test program (default: 5 x its clean run, >= 20)")
    parser.add_argument("--scratch", type=Path, default=DEFAULT_SCRATCH,
                        help=f"scratch copy and build (default {DEFAULT_SCRATCH})")
    parser.add_argument("--report", type=Path, help="report file (default SCRATCH/report.md)")
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--max-objects", type=int, default=20,
                        help="skip header mutants that rebuild more objects (default 20)")
    parser.add_argument("--again", type=Path, metavar="REPORT",
                        help="only the survivors an earlier report lists (after adding tests)")
    parser.add_argument("--list", action="store_true", help="list the mutants and stop")
    args = parser.parse_args()

    files = source_files(args.paths)
    texts = {f: (ROOT / f).read_text(encoding="utf-8", errors="surrogateescape") for f in files}
    enum_sources = source_files(["dongle", "settings", "checks", "service", "firmware", "cli",
                                 "app", "locale"])
    enums = enum_values([code_mask((ROOT / f).read_text(encoding="utf-8", errors="replace"))
                         for f in enum_sources])
    everything = [m for f in files for m in mutants_of(f, texts[f], enums)]
    if args.again:
        wanted = survivors_in(args.again)
        mutants = [m for m in everything if m.key in wanted]
    else:
        mutants = choose(everything, args.per_file, args.max, args.seed)
    equivalents = read_equivalents(EQUIVALENTS)

    if args.list:
        for m in mutants:
            mark = "  (equivalent)" if m.key in equivalents else ""
            print(f"{m.path}:{m.line}: {m.change}    {m.source_line}{mark}")
        print(f"{len(mutants)} of {len(everything)} mutants", file=sys.stderr)
        return 0

    started = time.monotonic()
    scratch = ScratchBuild(args.scratch.resolve(), args.jobs)
    print(f"mutate: scratch copy in {scratch.src}", file=sys.stderr)
    scratch.configure()
    programs = scratch.test_programs()
    if not scratch.ninja([os.path.relpath(p, scratch.build) for p in programs] or ["all"]):
        sys.exit("mutate: the scratch copy does not build:\n" + scratch.last_output[-3000:])
    programs = scratch.test_programs()  # discovered once built
    if not programs:
        sys.exit("mutate: no test programs found")

    # Which programs hold which code, and how long each takes when nothing is wrong.
    objects = scratch.objects_by_source()
    headers = scratch.headers_by_object()
    inputs = {p: scratch.inputs(p) for p in programs}
    clean_seconds = {}
    for p, info in sorted(programs.items()):
        t0 = time.monotonic()
        if run_program(p, info, 900) != "pass":
            sys.exit(f"mutate: {os.path.basename(p)} fails without any mutant; fix that first")
        clean_seconds[p] = time.monotonic() - t0

    def objects_of(path: str) -> set[str]:
        if path in objects:
            return {objects[path]}
        return {o for o, hs in headers.items() if path in hs}

    def covering(path: str) -> list[str]:
        objs = objects_of(path)
        found = [p for p in programs if inputs[p] & objs]
        return sorted(found, key=lambda p: clean_seconds[p])

    report_path = args.report or (args.scratch / "report.md")
    report_path.parent.mkdir(parents=True, exist_ok=True)

    def write_report(text: str) -> None:
        partial = report_path.with_name(report_path.name + ".part")
        partial.write_text(text, encoding="utf-8")
        partial.replace(report_path)

    results: list[tuple[Mutant, str, str]] = []  # mutant, outcome, detail
    for index, m in enumerate(mutants, 1):
        tests = covering(m.path)
        target = scratch.src / m.path
        original = texts[m.path]
        if not tests:
            results.append((m, "uncovered", "no test program contains this code"))
            continue
        if args.again and m.key in equivalents:
            # Listed since that report: nothing to run again.
            results.append((m, "equivalent", "listed"))
            continue
        if len(objects_of(m.path)) > args.max_objects:
            results.append((m, "too costly", f"{len(objects_of(m.path))} objects to rebuild"))
            continue
        target.write_text(m.apply(original), encoding="utf-8", errors="surrogateescape")
        try:
            if not scratch.ninja([os.path.relpath(p, scratch.build) for p in tests], 1800):
                outcome, detail = "stillborn", ""
            else:
                outcome, detail = "survived", ""
                for p in tests:
                    limit = args.timeout or max(20.0, 5 * clean_seconds[p])
                    verdict = run_program(p, programs[p], limit)
                    if verdict != "pass":
                        outcome = "killed" if verdict == "fail" else "timed out"
                        detail = os.path.basename(p)
                        break
                if outcome == "survived" and m.key in equivalents:
                    outcome = "equivalent"
        finally:
            target.write_text(original, encoding="utf-8", errors="surrogateescape")
        results.append((m, outcome, detail))
        print(f"[{index}/{len(mutants)}] {outcome:9} {m.path}:{m.line}: {m.change}",
              file=sys.stderr, flush=True)
        # Written after every mutant, so a long run stopped halfway still leaves its findings.
        write_report(render(results, args, len(everything), time.monotonic() - started))
    scratch.ninja([os.path.relpath(p, scratch.build) for p in programs])

    report = render(results, args, len(everything), time.monotonic() - started)
    print(report)
    write_report(report)
    return 1 if any(o == "survived" for _, o, _ in results) else 0


def render(results, args, generated: int, seconds: float) -> str:
    kinds = ["killed", "timed out", "survived", "equivalent", "stillborn", "uncovered",
             "too costly"]
    table: dict[str, dict[str, int]] = {}
    for m, outcome, _ in results:
        row = table.setdefault(folder_of(m.path), dict.fromkeys(kinds, 0))
        row[outcome] += 1
    lines = ["# Mutation run", "",
             f"Paths: {' '.join(args.paths)}; seed {args.seed}; "
             f"per file {args.per_file or 'all'}; max {args.max or 'all'}; "
             f"{len(results)} of {generated} mutants; {seconds / 60:.1f} min.", "",
             "| folder | tried | killed | timed out | survived | equivalent | stillborn |"
             " uncovered | too costly |",
             "|---|---|---|---|---|---|---|---|---|"]
    for folder, row in sorted(table.items()):
        tried = row["killed"] + row["timed out"] + row["survived"] + row["equivalent"]
        lines.append(f"| {folder} | {tried} | " + " | ".join(str(row[k]) for k in kinds) + " |")
    survivors = [(m, o) for m, o, _ in results if o == "survived"]
    lines += ["", f"## Survivors ({len(survivors)})", ""]
    for m, _ in survivors:
        lines.append(f"- `{m.path}:{m.line}`: {m.change} in `{m.source_line}`")
    lines += ["", "Equivalent list entry form: `path | change | original line | reason`", ""]
    return "\n".join(lines)


if __name__ == "__main__":
    sys.exit(main())
