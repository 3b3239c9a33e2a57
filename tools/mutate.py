#!/usr/bin/env python3
"""Puts one small fault at a time into the sources and runs the tests against it.

Each mutant changes one condition (a comparison turned round or made strict, && for ||),
one bound (an integer literal one up or down) or drops one call statement. A mutant that
builds and passes every test is a survivor: either a fault the tests let through, or a
change that does no harm. The sources are put back after each mutant, also on Ctrl-C.

    tools/mutate.py build app/search.cpp app/result_list.cpp
    tools/mutate.py build app/search.cpp --lines 40-60 --list
    tools/mutate.py build app/search.cpp --only 'searchText.cut(longestText);=>'

A test run that hangs past --timeout counts as a caught mutant.

The tests run are build/tests/quorvista_tests (--gtest-filter narrows them); --ctest runs
the whole ctest suite instead.
"""

import argparse
import os
import re
import signal
import subprocess
import sys

COMPARISONS = [("<=", "<"), ("<", "<="), (">=", ">"), (">", ">="), ("==", "!="), ("!=", "==")]
LOGIC = [("&&", "||"), ("||", "&&")]
COMPARISON_PATTERN = re.compile(r"(?<![<>=!&|+\-*/%^])(<=|>=|==|!=|<|>|&&|\|\|)(?![<>=&|])")
NUMBER_PATTERN = re.compile(r"(?<![\w.\\])(\d+)(?![\w.])")
CALL_PATTERN = re.compile(r"^\s*(?:[\w:]+::)?[a-z]\w*(?:\.\w+)*\(.*\);\s*$")


def code_part(line):
    """The line without its comment and string literals' contents, same length."""
    out = []
    quote = None
    i = 0
    while i < len(line):
        c = line[i]
        if quote:
            if c == "\\":
                out.append("  ")
                i += 2
                continue
            out.append(c if c == quote else " ")
            if c == quote:
                quote = None
        elif c in "\"'":
            quote = c
            out.append(c)
        elif line.startswith("//", i):
            break
        else:
            out.append(c)
        i += 1
    return "".join(out).ljust(len(line))


def mutants_of(lines, first, last, kinds):
    """(line index, description, new line) for each mutant of the lines in range."""
    found = []
    for index in range(max(first, 1) - 1, min(last, len(lines))):
        line = lines[index]
        code = code_part(line)
        stripped = code.strip()
        if not stripped or stripped.startswith("#") or stripped.startswith("static_assert"):
            continue
        if re.match(r"^\s*(template|#include|namespace|using)\b", code):
            continue
        for match in COMPARISON_PATTERN.finditer(code) if "conditions" in kinds else ():
            op = match.group(1)
            # Template brackets and stream or shift operators are not conditions.
            if op in ("<", ">") and re.search(r"\w<\w|template|static_cast|>\(", code[max(0, match.start() - 12):match.end() + 2]):
                continue
            for old, new in COMPARISONS + LOGIC:
                if op == old:
                    changed = line[:match.start()] + new + line[match.end():]
                    found.append((index, f"{op} -> {new}", changed))
        for match in NUMBER_PATTERN.finditer(code) if "bounds" in kinds else ():
            value = int(match.group(1))
            if "[" in code[:match.start()] and "]" in code[match.end():] and code.rstrip().endswith(";") and "=" not in code:
                continue
            for new in (value + 1, value - 1):
                if new < 0:
                    continue
                changed = line[:match.start()] + str(new) + line[match.end():]
                found.append((index, f"{value} -> {new}", changed))
        if "calls" in kinds and CALL_PATTERN.match(code) and not re.match(r"^\s*(return|if|for|while|switch|case)\b", code):
            indent = line[: len(line) - len(line.lstrip())]
            found.append((index, "call dropped", indent + "\n"))
    return found


def run(command, cwd, timeout=None):
    """True when the command succeeds; a command that runs past the timeout is stopped with
    everything it started, and has failed."""
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    try:
        return process.wait(timeout=timeout) == 0
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()
        return False
    except BaseException:
        os.killpg(process.pid, signal.SIGKILL)
        raise


def stop(signal_number, frame):
    raise KeyboardInterrupt


def main():
    # Stopped by a signal, the mutant in place is taken out all the same.
    signal.signal(signal.SIGTERM, stop)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build", help="a configured build directory")
    parser.add_argument("files", nargs="+", help="source files to mutate, relative to the tree")
    parser.add_argument("--lines", help="only lines FIRST-LAST of each file")
    parser.add_argument("--kinds", default="conditions,bounds,calls",
                        help="which mutants, of conditions, bounds and calls (default: all three)")
    parser.add_argument("--only", action="append", default=[],
                        help="one named mutant, OLD=>NEW: the first line holding OLD has it replaced by NEW")
    parser.add_argument("--list", action="store_true", help="list the mutants, run nothing")
    parser.add_argument("--gtest-filter", default="*", help="the unit tests to run")
    parser.add_argument("--ctest", action="store_true", help="run the whole ctest suite")
    parser.add_argument("--timeout", type=int, default=120,
                        help="seconds after which a test run counts as hung, which catches the mutant")
    arguments = parser.parse_args()

    tree = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(arguments.build)
    first, last = 1, 10**9
    if arguments.lines:
        first, last = (int(part) for part in arguments.lines.split("-"))

    plan = []
    for name in arguments.files:
        path = os.path.join(tree, name)
        with open(path, encoding="latin-1") as source:
            lines = source.readlines()
        if arguments.only:
            for named in arguments.only:
                old, _, new = named.partition("=>")
                for index, line in enumerate(lines):
                    if old in line:
                        plan.append((name, index, named, line.replace(old, new, 1)))
                        break
                else:
                    print(f"{name}: no line holds {old!r}", file=sys.stderr)
        else:
            plan += [(name, index, what, changed) for index, what, changed in mutants_of(lines, first, last, arguments.kinds.split(","))]

    if arguments.list:
        for name, index, what, changed in plan:
            print(f"{name}:{index + 1}: {what}: {changed.strip()}")
        print(f"{len(plan)} mutants")
        return 0

    if arguments.ctest:
        test_command = ["ctest", "--test-dir", build, "-j8"]
    else:
        test_command = [os.path.join(build, "tests", "quorvista_tests"), "--gtest_brief=1",
                        f"--gtest_filter={arguments.gtest_filter}"]

    survivors, killed, unbuilt = [], 0, 0
    for number, (name, index, what, changed) in enumerate(plan, 1):
        path = os.path.join(tree, name)
        with open(path, encoding="latin-1") as source:
            original = source.read()
        lines = original.splitlines(True)
        lines[index] = changed
        label = f"{name}:{index + 1}: {what}"
        try:
            with open(path, "w", encoding="latin-1") as source:
                source.write("".join(lines))
            if not run(["cmake", "--build", build], tree):
                unbuilt += 1
                print(f"[{number}/{len(plan)}] does not build  {label}", flush=True)
                continue
            if run(test_command, tree, arguments.timeout):
                survivors.append(f"{label}: {changed.strip()}")
                print(f"[{number}/{len(plan)}] SURVIVED        {label}", flush=True)
            else:
                killed += 1
                print(f"[{number}/{len(plan)}] caught          {label}", flush=True)
        finally:
            with open(path, "w", encoding="latin-1") as source:
                source.write(original)
    run(["cmake", "--build", build], tree)
    print(f"\n{killed} caught, {len(survivors)} survived, {unbuilt} did not build")
    for survivor in survivors:
        print("survived: " + survivor)
    return 1 if survivors else 0


if __name__ == "__main__":
    sys.exit(main())
