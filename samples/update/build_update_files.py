#!/usr/bin/env python3
"""Writes the sample validation update files from the sample database's
VALIDATION rows (db/sample/VALIDATION.csv), so that an update from this
folder gives the codes and names of the sample database.

Combination files hold the pair rows: one line per pair, with the first and
last year of use for LEA types D, C and J in fixed columns. A pair that a
LEA type may use without limit is written with the first year 0000. A single
code of the sample table that no pair in use in the budget year gives
(a code valid in a year the pairs do not cover) gets a pair of its own:
with fund 01, or for a fund with resource 0000, over the code's own years.

Code-name files hold the single codes: the code, its name in 80 columns and
"Y" for each LEA type the name is for.

The files cannot carry everything a table row may hold: a single code gets
no code group and no years (it is valid while a pair in use in the budget
year gives it), a pair no name and no code group. So that an update from
this folder gives the sample table back row for row, the script then
rewrites db/sample/VALIDATION.csv as the update gives it; run again, it
writes the same files and the same table.

Run from anywhere: python3 samples/update/build_update_files.py
"""
import csv
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.join(HERE, '..', '..', 'db', 'sample', 'VALIDATION.csv')
BUDGET_YEAR = 2003
LEA_TYPES = ['D', 'C', 'J']
ELEMENTS = {'FU': 'FUND', 'RS': 'RESOURCE', 'GO': 'GOAL', 'FN': 'FUNCTION', 'OB': 'OBJECT'}


COLUMNS = ['leatype', 'validationtype', 'element1', 'element2', 'name', 'codegroup',
           'beginuse', 'enduse']


def read_rows():
    with open(SOURCE, newline='', encoding='utf-8') as f:
        lines = [line for line in f if not line.startswith('#')]
    rows = []
    for row in csv.DictReader(lines):
        for year in ('beginuse', 'enduse'):
            row[year] = None if row[year] == '\\N' else int(row[year])
        rows.append(row)
    return rows


def in_use(begin, end, year=BUDGET_YEAR):
    return (begin is None or begin <= year) and (end is None or end >= year - 1)


def year_fields(begin, end):
    if begin is None and end is None:
        return '0000    '
    return ('%04d' % begin if begin is not None else '    ') + \
           ('%04d' % end if end is not None else '    ')


def gives(pairs, lea, element, code):
    """Whether a pair in use gives the single code, as the update infers it."""
    for (kind, e1, e2), years in pairs.items():
        if lea not in years or not in_use(*years[lea]):
            continue
        if element == 'FU' and kind.startswith('FU') and e1 == code:
            return True
        if kind == 'FU' + element and e2 == code:
            return True
    return False


def main():
    rows = read_rows()
    pairs = {}
    singles = []
    for row in rows:
        kind = row['validationtype']
        if len(kind) == 4:
            key = (kind, row['element1'], row['element2'])
            pairs.setdefault(key, {})[row['leatype']] = (row['beginuse'], row['enduse'])
        else:
            singles.append(row)
    for row in singles:
        lea, element, code = row['leatype'], row['validationtype'], row['element1']
        if not in_use(row['beginuse'], row['enduse']) or gives(pairs, lea, element, code):
            continue
        key = ('FURS', code, '0000') if element == 'FU' else ('FU' + element, '01', code)
        pairs.setdefault(key, {})[lea] = (row['beginuse'], row['enduse'])

    files = {}
    for (kind, e1, e2), years in sorted(pairs.items()):
        name = ELEMENTS[kind[:2]] + 'x' + ELEMENTS[kind[2:]] + '.TXT'
        line = e1.ljust(4) + e2.ljust(4) + ''.join(
            year_fields(*years[lea]) if lea in years else ' ' * 8 for lea in LEA_TYPES)
        files.setdefault(name, []).append(line.rstrip())

    names = {}
    for row in singles:
        key = (row['validationtype'], row['element1'], row['name'])
        names.setdefault(key, set()).add(row['leatype'])
    for (element, code, name), leas in sorted(names.items()):
        flags = ''.join('Y' if lea in leas else ' ' for lea in LEA_TYPES)
        files.setdefault(ELEMENTS[element] + '.TXT', []).append(
            (code.ljust(4) + name.ljust(80) + flags).rstrip())

    for old in os.listdir(HERE):
        if old.upper().endswith('.TXT'):
            os.remove(os.path.join(HERE, old))
    for name, lines in files.items():
        with open(os.path.join(HERE, name), 'wb') as f:
            f.write(''.join(line + '\r\n' for line in lines).encode('cp1252'))
    print('wrote', ', '.join(sorted(files)), file=sys.stderr)
    write_table(rows, updated_table(pairs, names))


def updated_table(pairs, names):
    """The VALIDATION rows an update from the files gives, keyed by
    (leatype, validationtype, element1, element2)."""
    table = {}
    for (kind, e1, e2), years in pairs.items():
        for lea, (begin, end) in years.items():
            # A year of 0000 stands for no limit.
            table[(lea, kind, e1, e2)] = [lea, kind, e1, e2, '', '', begin or None, end or None]
    for element in ELEMENTS:
        for lea in ['D', 'J', 'C']:
            codes = set()
            for (kind, e1, e2), years in pairs.items():
                if lea not in years or not in_use(*years[lea]):
                    continue
                if element == 'FU' and kind.startswith('FU'):
                    codes.add(e1)
                if kind == 'FU' + element:
                    codes.add(e2)
            for code in codes:
                table.setdefault((lea, element, code, '0000'),
                                 [lea, element, code, '0000', None, None, None, None])
    # The last line of an element's names that is for the row's LEA type
    # names it; the file holds the name in 80 columns, read trimmed.
    for (element, code, name), leas in sorted(names.items()):
        if len(name) > 80:
            sys.exit('the name of %s %s is longer than 80 characters' % (element, code))
        for lea in leas:
            row = table.get((lea, element, code, '0000'))
            if row is not None:
                row[4] = name.strip()
    return table


def write_table(rows, table):
    """Rewrites the sample table as the update gives it: its rows keep their
    order, rows the update does not give go, rows it gives besides follow."""
    with open(SOURCE, encoding='utf-8') as f:
        comments = [line for line in f if line.startswith('#')]
    ordered = []
    for row in rows:
        key = (row['leatype'], row['validationtype'], row['element1'], row['element2'])
        if key in table:
            ordered.append(table.pop(key))
    order = {lea: k for k, lea in enumerate(LEA_TYPES)}
    ordered += [table[key] for key in sorted(table, key=lambda k: (order[k[0]],) + k[1:])]
    with open(SOURCE, 'w', newline='', encoding='utf-8') as f:
        f.writelines(comments)
        out = csv.writer(f, lineterminator='\n')
        out.writerow(COLUMNS)
        for row in ordered:
            out.writerow(['\\N' if value is None else value for value in row])
    print('wrote', os.path.relpath(SOURCE), file=sys.stderr)


if __name__ == '__main__':
    main()
