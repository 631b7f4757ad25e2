#!/usr/bin/env python3
"""Differential run of the formula engine against the reference
spreadsheet: generates books of random data and formulas, one family of
functions per book, lets the reference spreadsheet compute them (it reads
each book as flat XML, saves it as .ods and shows what each cell shows),
and compares what wexo-sheetdump computes from the saved .ods with what
the reference spreadsheet showed, case by case.

Families: isranges (the IS functions over ranges inside array
expressions), percentrank (PERCENTRANK, .INC, .EXC), rank (RANK, RANK.EQ,
RANK.AVG), errororder (which error a range or array of several columns
gives), errortext (functions that make a text of a number, and errors
among their arguments), lastmatch (LOOKUP and MATCH of 2 over 1/(...)).

Usage: run_differential.py WORKDIR SHEETDUMP [SHEETDUMP ...]
         [--books N] [--seed S] [--families a,b]
Books are kept in WORKDIR (made once, reused by later runs with the same
seed and count), so that several builds of wexo-sheetdump (before and
after a change) compare against the same results. Prints the mismatch
count per family and build, and writes WORKDIR/mismatches-<k>.tsv for
build k. Needs soffice; no test starts it.
"""
import argparse
import csv
import os
import random
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(os.path.dirname(HERE), os.pardir, "platform", "sheet", "tests", "data")
sys.path.insert(0, os.path.join(DATA, "rangeends"))
import make_range_ends as shared  # noqa: E402

shared.LONG_NAMES = shared.LONG_NAMES + ("RANK.EQ", "RANK.AVG", "PERCENTRANK.EXC")
ROWS = 12


def value_cell(rng, kinds):
    kind = rng.choice(kinds)
    if kind == "n":
        return ("n", rng.choice([rng.randint(-5, 20), round(rng.uniform(-10, 50), 2)]))
    if kind == "s":
        return ("s", rng.choice(["x", "abc", "12", "", " "]))
    if kind == "b":
        return ("b", rng.choice(["true", "false"]))
    if kind == "q":
        return ("f", '""')
    if kind == "f":
        return ("f", "%d*2" % rng.randint(1, 9))
    if kind == "err":
        return ("f", rng.choice(["1/0", "NA()", '"x"+1', "SQRT(-1)"]))
    return ("e", "")


def columns(rng, kinds, count=4, rows=ROWS):
    return {c: [value_cell(rng, kinds) for _ in range(rows)] for c in "ABCDEF"[:count]}


def area(rng, max_cols=4):
    c1 = rng.randrange(0, max_cols)
    c2 = rng.randrange(c1, max_cols)
    r1 = rng.randint(1, 4)
    r2 = rng.randint(r1, ROWS + 2)
    return "%s%d:%s%d" % ("ABCD"[c1], r1, "ABCD"[c2], r2)


def family_isranges(rng):
    data = columns(rng, ["n", "s", "b", "q", "f", "e", "e", "e"])
    cases = []
    for _ in range(30):
        a = area(rng)
        f = rng.choice([
            "SUMPRODUCT(--ISBLANK(%s))", "SUMPRODUCT(NOT(ISBLANK(%s))*1)",
            "{=SUM(IF(ISBLANK(%s),1,0))}", "{=SUM(ISBLANK(%s)*1)}",
            "SUMPRODUCT(ISBLANK(%s)*ROW(%s))", "{=SUM(ISTEXT(%s)*1)}", "{=SUM(ISNONTEXT(%s)*1)}",
            "SUMPRODUCT(ISERROR(%s)*1)", "{=SUM(ISREF(%s)*1)}", "SUMPRODUCT(N(%s))",
            "{=SUM(LEN(T(%s)))}", "{=SUM(IF(ISBLANK(%s),0,1))}"])
        cases.append(f.replace("%s", a))
        n = rng.randint(1, ROWS + 2)
        cases.append("SUMPRODUCT(ISBLANK(OFFSET(A1,0,%d,%d,%d))*1)" % (
            rng.randint(0, 3), n, rng.randint(1, 2)))
    return data, cases


def family_percentrank(rng):
    values = [rng.choice([rng.randint(1, 60), round(rng.uniform(0, 100), 1)]) for _ in range(ROWS)]
    data = {"A": [("n", v) for v in values],
            "B": [("n", v) for v in sorted(rng.sample(range(1, 400), ROWS))]}
    cases = []
    for _ in range(60):
        f = rng.choice(["PERCENTRANK", "PERCENTRANK.INC", "PERCENTRANK.EXC"])
        a = rng.choice(["A1:A%d" % ROWS, "B1:B%d" % ROWS, "A1:B%d" % ROWS])
        x = rng.choice(values + [rng.uniform(0, 100), rng.randint(1, 400)])
        x = round(x, 2)
        digits = rng.choice(["", "", ",1", ",2", ",4", ",6"])
        cases.append("%s(%s,%s%s)" % (f, a, x, digits))
    return data, cases


def family_rank(rng):
    values = [rng.randint(1, 40) for _ in range(ROWS)]
    data = {"A": [("n", v) for v in values]}
    cases = []
    for _ in range(60):
        f = rng.choice(["RANK", "RANK.EQ", "RANK.AVG"])
        x = rng.choice(values + [min(values) - rng.randint(1, 5), max(values) + rng.randint(1, 5),
                                 rng.randint(1, 40)])
        order = rng.choice(["", ",1", ",0"])
        cases.append("%s(%s,A1:A%d%s)" % (f, x, ROWS, order))
    return data, cases


def family_errororder(rng):
    data = columns(rng, ["n", "n", "n", "err", "err", "e", "s"])
    cases = []
    for _ in range(60):
        a = area(rng)
        f = rng.choice([
            "AVERAGE(%s)", "PRODUCT(%s)", "MAX(%s)", "MIN(%s)", "SUM(%s)", "HARMEAN(%s)",
            "SUMPRODUCT(%s)", "SUBTOTAL(9,%s)", "SUBTOTAL(1,%s)", "SUBTOTAL(104,%s)", "STDEV(%s)",
            "MEDIAN(%s)", "LARGE(%s,1)", "SMALL(%s,2)", "AGGREGATE(9,4,%s)", "COUNT(%s)",
            "AND(%s)", "MAXA(%s)", "VAR(%s)", "NPV(0.1,%s)", "SUMSQ(%s)", "GEOMEAN(%s)"])
        cases.append("ERROR.TYPE(%s)" % f.replace("%s", a))
    for _ in range(10):
        cases.append("{=ERROR.TYPE(%s)}" % rng.choice(
            ["SUM(%s*1)", "MAX(%s+0)", "AVERAGE(IF(1,%s))"]).replace("%s", area(rng)))
    return data, cases


def family_errortext(rng):
    data = columns(rng, ["n", "err", "s", "e"], count=2)
    cases = []
    for _ in range(60):
        x = rng.choice(["1E+300", "-1E+300", "1E+200", "123.456", "0.5", "1E+15", "A%d" % rng.randint(1, ROWS),
                        "1/0", "NA()"])
        d = rng.choice([0, 2, 5, 9, 12, 15, 16, 20, 127, -3, -15, -16, -400])
        f = rng.choice([
            "FIXED(%s,%d)" % (x, d), "DOLLAR(%s,%d)" % (x, d), "ISTEXT(FIXED(%s,%d))" % (x, d),
            "FIXED(%s,%d)&\"x\"" % (x, d), "LEN(FIXED(%s,%d,TRUE))" % (x, d),
            "T(DOLLAR(%s,%d))" % (x, d), "CONCATENATE(\"a\",%s)" % x, "%s&\"b\"" % x,
            "TEXT(%s,\"0.00\")" % x, "TEXTJOIN(\",\",1,%s,\"z\")" % x, "UPPER(%s)" % x,
            "ISERROR(TEXT(%s,\"#,##0\"))" % x])
        cases.append(f)
    return data, cases


def family_lastmatch(rng):
    rows = 60
    letters = [rng.choice("ABCDE") for _ in range(rows)]
    data = {"A": [("s", l) for l in letters], "B": [("n", k + 1) for k in range(rows)]}
    cases = []
    for letter in "ABCDEF":
        cases.append('LOOKUP(2,1/(A1:A%d="%s"),B1:B%d)' % (rows, letter, rows))
        cases.append('MATCH(2,1/(A1:A%d="%s"))' % (rows, letter))
    return data, cases


FAMILIES = {
    "isranges": family_isranges, "percentrank": family_percentrank, "rank": family_rank,
    "errororder": family_errororder, "errortext": family_errortext, "lastmatch": family_lastmatch,
}


def flat_document(data, cases):
    rows = max(len(cases), max(len(v) for v in data.values()))

    def row(k):
        formula = shared.case_cell(cases[k]) if k < len(cases) else ""
        return "<table:table-row>%s%s</table:table-row>" % (
            shared.data_cells(data, "ABCDEF", k), formula)

    return shared.minixlsx.flat_spreadsheet(
        shared.books.STYLES, 'table:use-regular-expressions="false" table:use-wildcards="true"',
        "Functions", "".join(row(k) for k in range(rows)))


def soffice(args, work):
    profile = "file://" + os.path.join(work, "profile")
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless"] + args,
                   check=True, timeout=3600, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_books(work, families, count, seed):
    books = []
    for family in families:
        for k in range(count):
            rng = random.Random("%s-%d-%d" % (family, seed, k))
            data, cases = FAMILIES[family](rng)
            name = "%s-%d" % (family, k)
            books.append((family, name, cases))
            path = os.path.join(work, name + ".fods")
            if not os.path.exists(path):
                with open(path, "w", encoding="utf-8") as f:
                    f.write(flat_document(data, cases))
    todo = [os.path.join(work, n + ".fods") for _, n, _ in books
            if not os.path.exists(os.path.join(work, n + ".csv"))]
    if todo:
        soffice(["--convert-to", "ods", "--outdir", work] + todo, work)
        soffice(["--convert-to", "csv:Text - txt - csv (StarCalc):9,34,76", "--outdir", work] + todo,
                work)
    return books


def shown_by(dump, book):
    out = subprocess.run([dump, book], capture_output=True, text=True, timeout=600).stdout
    shown = {}
    for line in out.splitlines():
        parts = line.split("\t")
        m = re.match(r"[^!]*!G(\d+)$", parts[0])
        if m and len(parts) >= 4:
            shown[int(m.group(1))] = parts[3]
    return shown


def number(text):
    try:
        return float(text.replace(",", "").replace("$", ""))
    except ValueError:
        return None


def alike(want, got):
    if want == got:
        return True
    a, b = number(want), number(got)
    if a is not None and b is not None:
        return abs(a - b) <= max(abs(a), 1e-300) * 1e-12
    return False


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("work")
    parser.add_argument("dumps", nargs="+")
    parser.add_argument("--books", type=int, default=10)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--families", default=",".join(FAMILIES))
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)
    families = args.families.split(",")
    books = make_books(args.work, families, args.books, args.seed)
    for k, dump in enumerate(args.dumps):
        counts = {f: [0, 0] for f in families}
        with open(os.path.join(args.work, "mismatches-%d.tsv" % k), "w", encoding="utf-8") as out:
            for family, name, cases in books:
                with open(os.path.join(args.work, name + ".csv"), encoding="utf-8") as f:
                    reference = [r[6] if len(r) > 6 else "" for r in csv.reader(f, delimiter="\t")]
                shown = shown_by(dump, os.path.join(args.work, name + ".ods"))
                for i, formula in enumerate(cases):
                    counts[family][1] += 1
                    want = reference[i] if i < len(reference) else ""
                    got = shown.get(i + 1, "")
                    if not alike(want, got):
                        counts[family][0] += 1
                        out.write("\t".join([family, name, formula, want, got]) + "\n")
        print("build %d (%s)" % (k, dump))
        for family in families:
            bad, total = counts[family]
            print("  %-12s %4d of %4d cases differ (%.1f%%)" % (family, bad, total,
                                                              100.0 * bad / max(total, 1)))


if __name__ == "__main__":
    main()
