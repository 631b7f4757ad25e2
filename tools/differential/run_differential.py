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
among their arguments), lastmatch (LOOKUP and MATCH of 2 over 1/(...)),
aggregates (aggregates with blanks and errors over two and three columns),
conditions (SUMIF(S), COUNTIF(S), AVERAGEIF(S), MAXIFS, MINIFS and
SUMPRODUCT with conditions), rounding (ROUND, ROUNDUP, ROUNDDOWN and TRUNC
of amounts and rates), lookups, numbertexts (texts of numbers and numbers
of texts), percentranks (percentages and ranks) and newfunctions (the
depreciation, rate, database, numeral, conversion and other functions a
finance form may use). A case that may be an error is written
IFERROR(f,ERROR.TYPE(f)), so that which error it is counts.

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

shared.LONG_NAMES = shared.LONG_NAMES + ("RANK.EQ", "RANK.AVG", "PERCENTRANK.EXC", "MAXIFS",
                                         "MINIFS")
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


def family_aggregates(rng):
    data = columns(rng, ["n", "n", "n", "e", "e", "err", "s", "b"], count=3)
    cases = []
    for _ in range(60):
        a = area(rng, max_cols=3)
        b = "%s%d:%s%d" % ("ABC"[rng.randrange(3)], rng.randint(1, 6), "C", rng.randint(6, ROWS))
        f = rng.choice([
            "SUM(%s)", "AVERAGE(%s)", "MIN(%s)", "MAX(%s)", "COUNT(%s)", "COUNTA(%s)",
            "PRODUCT(%s)", "MEDIAN(%s)", "STDEV(%s)", "VAR(%s)", "SUBTOTAL(9,%s)",
            "SUBTOTAL(101,%s)", "SUBTOTAL(109,%s)", "AGGREGATE(9,6,%s)", "MAXA(%s)", "AVERAGEA(%s)",
            "COUNTBLANK(%s)", "SUMSQ(%s)", "DEVSQ(%s)", "AVEDEV(%s)", "GEOMEAN(%s)", "MODE(%s)"])
        call = f.replace("%s", a)
        if "(%s)" in f and f.count("%s") == 1 and rng.random() < 0.5 and not f.startswith("COUNTBLANK"):
            call = f.replace("%s", a + "," + b)
        cases.append("IFERROR(%s,ERROR.TYPE(%s))" % (call, call))
    return data, cases


def family_conditions(rng):
    funds = ["Fund %s" % c for c in "ABC"]
    data = {"A": [("s", rng.choice(funds)) for _ in range(ROWS)],
            "B": [value_cell(rng, ["n", "n", "n", "err", "e", "s"]) for _ in range(ROWS)],
            "C": [("n", rng.randint(2020, 2025)) for _ in range(ROWS)],
            "D": [value_cell(rng, ["n", "n", "e", "err"]) for _ in range(ROWS)]}
    cases = []
    for _ in range(60):
        fund = rng.choice(funds + ["Fund*", "<>Fund A", "?und B"])
        year = rng.choice([">2022", "<=2023", "2024", "<>2021"])
        f = rng.choice([
            'SUMIF(A1:A%(n)d,"%(f)s",B1:B%(n)d)', 'SUMIFS(B1:B%(n)d,A1:A%(n)d,"%(f)s",C1:C%(n)d,"%(y)s")',
            'COUNTIF(A1:A%(n)d,"%(f)s")', 'COUNTIFS(A1:A%(n)d,"%(f)s",C1:C%(n)d,"%(y)s")',
            'AVERAGEIF(A1:A%(n)d,"%(f)s",B1:B%(n)d)', 'MAXIFS(B1:B%(n)d,A1:A%(n)d,"%(f)s")',
            'MINIFS(D1:D%(n)d,C1:C%(n)d,"%(y)s")', 'SUMPRODUCT((A1:A%(n)d="Fund B")*(C1:C%(n)d>2022),D1:D%(n)d)',
            'SUMPRODUCT(--(A1:A%(n)d="Fund A"),B1:B%(n)d)', 'SUMIF(C1:C%(n)d,"%(y)s",B1:D%(n)d)',
            'SUMIFS(D1:D%(n)d,A1:A%(n)d,"%(f)s")', 'AVERAGEIFS(D1:D%(n)d,C1:C%(n)d,"%(y)s")'])
        call = f % {"n": rng.randint(4, ROWS), "f": fund, "y": year}
        cases.append("IFERROR(%s,ERROR.TYPE(%s))" % (call, call))
    return data, cases


def family_rounding(rng):
    data = {"A": [("n", round(rng.uniform(-5000, 5000), rng.randint(0, 6))) for _ in range(ROWS)],
            "B": [("n", rng.choice([0.05, 0.0725, 0.125, 0.015, 1 / 3.0, 0.0375])) for _ in range(ROWS)]}
    cases = []
    for _ in range(60):
        k = rng.randint(1, ROWS)
        digits = rng.choice([0, 1, 2, 3, -1, -2])
        f = rng.choice(["ROUND", "ROUNDUP", "ROUNDDOWN", "TRUNC"])
        x = rng.choice(["A%d*B%d" % (k, k), "A%d*(1+B%d)" % (k, k), "A%d/12*B%d" % (k, k),
                        "A%d*B%d/365*30" % (k, k), "A%d" % k, "SUM(A1:A%d)*B%d" % (k, k)])
        cases.append("%s(%s,%d)" % (f, x, digits))
    return data, cases


def family_lookups(rng):
    keys = sorted(rng.sample(range(1, 200), ROWS))
    data = {"A": [("n", k) for k in keys],
            "B": [("s", rng.choice(["Lincoln", "Adams", "Jefferson", "Grant"])) for _ in range(ROWS)],
            "C": [value_cell(rng, ["n", "n", "s", "e", "err"]) for _ in range(ROWS)]}
    cases = []
    for _ in range(60):
        x = rng.choice(keys + [rng.randint(0, 210)])
        name = rng.choice(["Lincoln", "Adams", "Jefferson", "Grant", "Polk"])
        f = rng.choice([
            "VLOOKUP(%(x)s,A1:C%(n)d,3)", "VLOOKUP(%(x)s,A1:C%(n)d,2,FALSE)",
            'VLOOKUP("%(s)s",B1:C%(n)d,2,FALSE)', "MATCH(%(x)s,A1:A%(n)d)", "MATCH(%(x)s,A1:A%(n)d,0)",
            'MATCH("%(s)s",B1:B%(n)d,0)', "INDEX(C1:C%(n)d,MATCH(%(x)s,A1:A%(n)d,1))",
            "LOOKUP(%(x)s,A1:A%(n)d,C1:C%(n)d)", 'LOOKUP(2,1/(B1:B%(n)d="%(s)s"),A1:A%(n)d)',
            "HLOOKUP(%(x)s,A1:C2,2)", 'COUNTIF(B1:B%(n)d,"%(s)s")'])
        call = f % {"x": x, "n": rng.randint(4, ROWS), "s": name}
        cases.append("IFERROR(%s,ERROR.TYPE(%s))" % (call, call))
    return data, cases


def family_numbertexts(rng):
    data = {"A": [value_cell(rng, ["n", "n", "s", "e", "b"]) for _ in range(ROWS)],
            "B": [("s", rng.choice(["12", "1,234.5", "$1,200.00", "45%", "(12)", "1e3", " 7 ", "x",
                                     "2024-03-15", "3/15/2024", "TRUE"])) for _ in range(ROWS)]}
    cases = []
    for _ in range(60):
        k = rng.randint(1, ROWS)
        f = rng.choice([
            'TEXT(A%(k)d,"#,##0.00")', 'TEXT(A%(k)d,"0%%")', 'TEXT(A%(k)d,"$#,##0")', "FIXED(A%(k)d,2)",
            "DOLLAR(A%(k)d)", "VALUE(B%(k)d)", "B%(k)d+0", "N(B%(k)d)", "ISNUMBER(B%(k)d)",
            '"Total: "&A%(k)d', "LEN(A%(k)d)", 'TEXT(B%(k)d,"0.0")', "VALUE(TEXT(A%(k)d,\"0.00\"))",
            "CONCATENATE(A%(k)d,B%(k)d)", "--B%(k)d", "T(B%(k)d)"])
        call = f % {"k": k}
        cases.append("IFERROR(%s,ERROR.TYPE(%s))" % (call, call))
    return data, cases


def family_percentranks(rng):
    data = {"A": [("n", rng.randint(1, 30)) for _ in range(ROWS)],
            "B": [value_cell(rng, ["n", "n", "n", "e", "s"]) for _ in range(ROWS)],
            "C": [("n", round(rng.uniform(0, 1), 3)) for _ in range(ROWS)]}
    cases = []
    for _ in range(60):
        k = rng.randint(1, ROWS)
        f = rng.choice([
            "RANK(A%(k)d,A1:A%(n)d)", "RANK.EQ(A%(k)d,A1:A%(n)d,1)", "RANK.AVG(B%(k)d,B1:B%(n)d)",
            "RANK.AVG(A%(k)d,A1:A%(n)d,1)", "PERCENTRANK(A1:A%(n)d,A%(k)d)",
            "PERCENTRANK.INC(B1:B%(n)d,A%(k)d,2)", "PERCENTILE(A1:A%(n)d,C%(k)d)",
            "A%(k)d/SUM(A1:A%(n)d)", "ROUND(A%(k)d/SUM(A$1:A$%(n)d)*100,1)", 'TEXT(C%(k)d,"0.0%%")',
            "C%(k)d*100&\"%%\"", "QUARTILE(B1:B%(n)d,2)", "LARGE(B1:B%(n)d,2)",
            "SUMPRODUCT(--(A1:A%(n)d>A%(k)d))+1"])
        call = f % {"k": k, "n": rng.randint(k, ROWS)}
        cases.append("IFERROR(%s,ERROR.TYPE(%s))" % (call, call))
    return data, cases


def family_newfunctions(rng):
    data = columns(rng, ["n", "n", "n", "e", "s", "err"], count=3)
    data["D"] = [("s", rng.choice(["A", "B"])) for _ in range(ROWS)]
    data["E"] = [("n", rng.randint(1, 500)) for _ in range(ROWS)]
    cases = []
    for _ in range(60):
        k = rng.randint(1, ROWS)
        cost = rng.choice([1000, 10000, 25000, 2400])
        life = rng.randint(1, 12)
        f = rng.choice([
            "DB(%(c)d,%(s)d,%(l)d,%(p)s)", "DDB(%(c)d,%(s)d,%(l)d,%(p)s)", "SYD(%(c)d,%(s)d,%(l)d,%(p)s)",
            "VDB(%(c)d,%(s)d,%(l)d,0,%(p)s)", "EFFECT(%(r)s,%(m)d)", "NOMINAL(%(r)s,%(m)d)",
            "DOLLARDE(A%(k)d,%(m)d)", "DOLLARFR(A%(k)d,%(m)d)", "SUMX2MY2(A1:A%(k)d,B1:B%(k)d)",
            "SUMXMY2(A1:A%(k)d,C1:C%(k)d)", "GCD(E1:E%(k)d)", "LCM(E%(k)d,12)", "COMBIN(E%(k)d,%(m)d)",
            "PERMUT(%(m)d+5,%(m)d)", "DEGREES(ATAN2(A%(k)d,B%(k)d))", "ASIN(A%(k)d/100)",
            'CONVERT(A%(k)d,"mi","km")', 'CONVERT(A%(k)d,"F","C")', 'CONVERT(A%(k)d,"gal","l")',
            "ROMAN(E%(k)d)", "ARABIC(ROMAN(E%(k)d))", "BASE(E%(k)d,%(b)d)", "DEC2HEX(A%(k)d)",
            "HEX2DEC(DEC2HEX(E%(k)d))", 'DSUM(D1:E%(n)d,"E",D1:D2)', 'DCOUNT(D1:E%(n)d,2,D1:D2)',
            'DMAX(D1:E%(n)d,"E",D1:D2)', "NUMBERVALUE(TEXT(A%(k)d,\"0.00\"),\".\")",
            'CELL("format",A%(k)d)', "TBILLYIELD(45292,45292+E%(k)d,99)"])
        call = f % {"c": cost, "s": cost // 10, "l": life, "p": rng.choice([str(rng.randint(1, life)), "1.5"]),
                    "r": rng.choice(["0.05", "0.08", "B%d" % k]), "m": rng.randint(1, 12),
                    "k": k, "b": rng.randint(2, 36), "n": ROWS}
        cases.append("IFERROR(%s,ERROR.TYPE(%s))" % (call, call))
    return data, cases


FAMILIES = {
    "isranges": family_isranges, "percentrank": family_percentrank, "rank": family_rank,
    "errororder": family_errororder, "errortext": family_errortext, "lastmatch": family_lastmatch,
    "aggregates": family_aggregates, "conditions": family_conditions, "rounding": family_rounding,
    "lookups": family_lookups, "numbertexts": family_numbertexts, "percentranks": family_percentranks,
    "newfunctions": family_newfunctions,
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
