#!/usr/bin/env python3
"""Builds the statistics books: the statistics functions a form author
picks (ranks with ties, inclusive and exclusive percentiles and quartiles,
spreads of samples and populations with and without texts and truth values,
regression lines, correlation and covariance of pairs, modes, percent ranks,
trimmed, geometric and harmonic means) with their argument rules, errors
and edge cases, in ordinary formulas and in array formulas. The reference
spreadsheet reads the book (written here as flat XML) and saves it as .ods
and as .xlsx; expected.tsv holds, one line per case, the formula, its shown
result in the .ods and the cached value of the .xlsx once the reference
spreadsheet has opened it and computed it again.

The sheet: A1:A10 3 1 4 1 5 9 2 6 5 3; B1:B10 10 2 15 3 18 30 7 20 17 11;
C1:C6 "x", TRUE, 5, (empty), 10, =1/0; D1:D6 1 2 "t" 4 (empty) 6; E1:E6 2 4
6 9 10 "z"; F1:F5 5 5 5 5 5; case k's formula in G(k), shown with 15
decimals (one in braces is an array formula).

Run from this folder:  python3 make_statistics.py   (needs soffice)
The outputs are committed; the tests never start soffice.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "rangeends"))
import make_range_ends as shared  # noqa: E402

shared.LONG_NAMES = shared.LONG_NAMES + (
    "RANK.EQ", "RANK.AVG", "PERCENTILE.INC", "PERCENTILE.EXC", "QUARTILE.INC", "QUARTILE.EXC",
    "STDEV.P", "VAR.S", "VAR.P", "FORECAST.LINEAR", "COVARIANCE.P", "COVARIANCE.S", "MODE.MULT",
    "PERCENTRANK.EXC")

DATA = {
    "A": [("n", v) for v in (3, 1, 4, 1, 5, 9, 2, 6, 5, 3)],
    "B": [("n", v) for v in (10, 2, 15, 3, 18, 30, 7, 20, 17, 11)],
    "C": [("s", "x"), ("b", "true"), ("n", 5), ("e", ""), ("n", 10), ("f", "1/0")],
    "D": [("n", 1), ("n", 2), ("s", "t"), ("n", 4), ("e", ""), ("n", 6)],
    "E": [("n", v) for v in (2, 4, 6, 9, 10)] + [("s", "z")],
    "F": [("n", 5)] * 5,
}

RANKS = (
    ["RANK.EQ(%s,A1:A10)" % x for x in (1, 3, 5, 9, 4.5)]
    + ["RANK.EQ(%s,A1:A10,1)" % x for x in (1, 5, 9)]
    + ["RANK.AVG(%s,A1:A10)" % x for x in (1, 3, 5, 9, 2)]
    + ["RANK.AVG(%s,A1:A10,1)" % x for x in (1, 3, 5, 9)]
    + ['RANK.AVG("x",A1:A10)', "RANK.AVG(5,C1:C5)", "RANK.AVG(5,C1:C6)", "RANK.AVG(1,{3,1,4,1})",
       "RANK.EQ(1,{3,1,4,1})", "{=RANK.AVG(2,A1:A10*2)}", "RANK.AVG(1,A1:A10,-2)",
       "RANK.AVG(0.3,{0.1,0.3,0.3})", "RANK.AVG(C4,A1:A10)", "RANK.AVG(5,C4)"]
)
PERCENTILES = (
    ["PERCENTILE.INC(A1:A10,%s)" % p for p in (0, 0.25, 0.5, 0.9, 1, 1.1, -0.1)]
    + ["PERCENTILE.EXC(A1:A10,%s)" % p for p in (0, 0.05, 0.09, 0.1, 0.25, 0.5, 0.9, 0.91, 0.95,
                                                  1)]
    + ["QUARTILE.INC(A1:A10,%s)" % q for q in (0, 1, 2, 3, 4, 5, -1, 1.5)]
    + ["QUARTILE.EXC(A1:A10,%s)" % q for q in (0, 1, 2, 3, 4, 2.7)]
    + ["PERCENTILE.EXC({1,2},0.5)", "PERCENTILE.EXC({1,2},0.3)", "QUARTILE.EXC({1,2},1)",
       "PERCENTILE.EXC(C1:C5,0.5)", "PERCENTILE.INC(C1:C5,0.5)", "PERCENTILE.INC(C1:C6,0.5)",
       "{=PERCENTILE.INC(A1:A10*2,0.3)}", "{=QUARTILE.EXC(A1:A10+1,3)}",
       'PERCENTILE.INC(A1:A10,"x")', "PERCENTILE.INC(C4,0.5)", "QUARTILE.INC(5,2)"]
)
SPREADS = [f + args for f in ("STDEV.P", "VAR.S", "VAR.P", "STDEVA", "STDEVPA", "VARA", "VARPA")
           for args in ("(A1:A10)", "(C1:C5)", "(C1:C6)", "(5)", "(1,TRUE)", '(1,"x")', '(1,"3")',
                        "(C4)", "({1,2,3})", "(D1:D6)")] + [
    "{=STDEV.P(A1:A10*2)}", "{=VARA(A1:A10*2)}", '{=STDEVA(IF(A1:A10>2,A1:A10,"n"))}',
    'IFERROR(STDEV.P(A1:A10),"-")']
MEANS = [f + args for f in ("DEVSQ", "AVEDEV", "GEOMEAN", "HARMEAN", "MAXA", "MINA")
         for args in ("(A1:A10)", "(C1:C5)", "(C1:C6)", "(-1,2)", "(0,1)", '("x")', "(C4)",
                      "(D1:D6)", '(2,"3")')] + [
    "{=GEOMEAN(A1:A10*2)}", "{=MAXA(IF(A1:A10>4,A1:A10))}"]
TRIMS = (["TRIMMEAN(A1:A10,%s)" % p for p in (0, 0.2, 0.25, 0.5, 0.99, 1, -0.1)]
         + ["TRIMMEAN(C1:C5,0.5)", "TRIMMEAN({1,2,3,100},0.5)", "TRIMMEAN(C4,0.1)"]
         + ["STANDARDIZE(5,3,2)", "STANDARDIZE(5,3,0)", "STANDARDIZE(5,3,-1)",
            'STANDARDIZE("x",1,1)', "STANDARDIZE(TRUE,0,1)"])
MODES = ["INDEX(MODE.MULT(A1:A10),%d)" % i for i in (1, 2, 3, 4)] + [
    "ROWS(MODE.MULT(A1:A10))", "COLUMNS(MODE.MULT(A1:A10))", "MODE.MULT({1,2,3})",
    "MODE.MULT(C1:C6)", "INDEX(MODE.MULT(1,2,2,1,3),1)", "INDEX(MODE.MULT(1,2,2,1,3),2)",
    "INDEX(MODE.MULT({5,4,4,5,6,6}),3)", "SUM(MODE.MULT(A1:A10))", "MODE.MULT(C1:C5)"]
PERCENTRANKS = ["PERCENTRANK.EXC(A1:A10,%s)" % x for x in (1, 3, 3.5, 9, 0, 10, 4, 6.5)] + [
    "PERCENTRANK.EXC(A1:A10,3.5,%s)" % d for d in (1, 2, 5, 0)] + [
    "PERCENTRANK.EXC({1,2},1)", "PERCENTRANK.EXC(C1:C5,5)", "PERCENTRANK.EXC(5,5)",
    "{=PERCENTRANK.EXC(A1:A10*2,7)}"]
PAIRS = [f + args for f in ("CORREL", "PEARSON", "RSQ", "SLOPE", "INTERCEPT", "STEYX", "COVAR",
                            "COVARIANCE.P", "COVARIANCE.S")
         for args in ("(B1:B10,A1:A10)", "(E1:E6,D1:D6)", "(A1:A5,F1:F5)", "(F1:F5,A1:A5)",
                      "(A1:A3,B1:B4)", "(C1:C6,A1:A6)", "({1,2,3},{2,4,7})", "(A1,B1)",
                      "(A1:A2,B1:B2)", "(C1:C5,A1:A5)")] + [
    "{=SLOPE(B1:B10,A1:A10*2)}", "{=CORREL(IF(A1:A10>2,A1:A10),B1:B10)}",
    "SLOPE({1;2;3},{1,2,3})", "SLOPE(A1:A5,TRANSPOSE(B1:B5))"]
FORECASTS = [f + args for f in ("FORECAST", "FORECAST.LINEAR")
             for args in ("(11,B1:B10,A1:A10)", "(3,E1:E6,D1:D6)", '("x",B1:B10,A1:A10)',
                          "(5,A1:A5,F1:F5)", "(5,A1:A3,B1:B4)", "(C4,B1:B10,A1:A10)",
                          "(5,{1,2,3},{2,4,7})", "(5,C1:C6,A1:A6)")] + [
    "{=SUM(FORECAST(A1:A3,B1:B10,A1:A10))}"]
CASES = RANKS + PERCENTILES + SPREADS + MEANS + TRIMS + MODES + PERCENTRANKS + PAIRS + FORECASTS


if __name__ == "__main__":
    shared.write_cases(HERE, "statistics", DATA, CASES)
