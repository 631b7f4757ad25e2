#!/usr/bin/env python3
"""Writes the golden submission files of the writer tests, independently of
the writer: official.dat (3 data groups, 40 detail rows, 58 lines) and
other.dat (the same groups, 47 lines). Run it in this folder."""


def item(value):
    if value is None:
        return '#NULL#'
    value = value.strip(' ')
    for brk in ('\r\n', '\r', '\n'):
        value = value.replace(brk, '^^')
    return '"' + value.replace('"', '""') + '"'


def line(items):
    return ','.join(item(i) for i in items) + '\r\n'


KEY = '1212345'


def data_groups():
    out = [line(['2002/03', KEY, 'A', 'BA'])]
    for i in range(29):
        out.append(line(['01%04d0000010008011' % i, '%d.25' % (1000 * i - 5000), 'I']))
    out.append(line(['0100000000000009790', None, None]))
    out.append(line(['-1', 'EOD', KEY, 'A', 'BA', '30']))
    elements = [
        [None, 'orphan'],
        ['01GL.DATETIME.LAST.SAVED', '06/30/2003 05:10:00 PM'],
        ['CAF.NAME', 'Caf\u00e9 \u20ac\u201cfund\u201d'],
        ['SE.EMPTY', ''],
        ['SE.ESCAPED', 'O\\x27Brien \\x22quoted\\x22'],
        ['SE.QUOTE', 'a "raw" quote'],
        ['SE.LINES', 'one\ntwo'],
        ['SE.PADDED', '  12,345.00  '],
    ]
    out.append(line(['2002/03', KEY, 'A', 'BA', 'ELEMENT']))
    out += [line(e) for e in elements]
    out.append(line(['-1', 'EOD', KEY, 'A', 'BA', '8']))
    out.append(line(['2002/03', KEY, 'A', 'BA', 'EXPL']))
    out.append(line(['GL-NEG', '01', '', '', 'First line.\r\nSecond line.']))
    out.append(line(['GL-TAG', '02', '', '', 'EXPL']))
    out.append(line(['-1', 'EOD', KEY, 'A', 'BA', '2']))
    return out


def main():
    groups = data_groups()
    other = groups + [line(['-1', 'EOF', KEY, str(3 * 2 + 40 + 1), '', ''])]
    official = [line(['', KEY, 'A', '', 'OFFICIAL']), line(['VERSION', '1.0.0']),
                line(['-1', 'EOD', KEY, 'A', '', '1'])] + groups
    official.append(line(['', KEY, 'A', '', 'OFFICIALEND']))
    counts = [('Group Count', 5), ('Detail Count', 58), ('General Ledger Count', 30),
              ('Element Count', 8), ('Explanations Count', 2), ('TRC Log Count', 0)]
    official += [line([label, str(n)]) for label, n in counts]
    official += [line(['-1', 'EOD', KEY, 'A', '', '6']),
                 line(['-1', 'EOF', KEY, '58', 'OFFICIAL', ''])]
    with open('other.dat', 'wb') as f:
        f.write(''.join(other).encode('cp1252'))
    with open('official.dat', 'wb') as f:
        f.write(''.join(official).encode('cp1252'))


main()
