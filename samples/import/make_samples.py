#!/usr/bin/env python3
"""Writes the sample import files of this folder from the readable tables
below. They fit the sample database: LEA 12345 (Brightwater Unified, county
12) with the current period "A", budget year 2003 and actuals year 2002.

Each sound file is imported and each data set it holds reviewed in every
phase with the sample catalogue by main/review/tests/SampleKitReviewTest.cpp,
which holds the exceptions named here.

Every district data set of BD1 and A also gets the supplemental comparisons,
whose forms the files below (but the supplemental ones) do not carry: they
report RL-CALC and RL-STATE-AID as material differences and warn with
BD-SUPT-NOT-ZERO, CU-CENTRAL-ADMIN, IC-PCT and OTHER-ADMIN-NOT-ZERO (unaudited
actuals also with CURRENT-CALC-EXP). Their forms unsaved, the export phase
finds the supplemental data missing: FUND01-, RL-SUPP-, A- and
BUDGET-CERT-PROVIDE in a July budget's data sets (HW- and MYP-PROVIDE in its
budget column too), and FUND01-, RL-SUPP-, A-, ICR- and UNAUDIT-CERT-PROVIDE
with PCR-GF-EXPENDITURES in the unaudited actuals. Form 01 is saved only in
the program (no file carries its stamp): FUND01-PROVIDE stays in every data
set until then. The sample forms give that data: Form 01 (its save), RL, A,
CB and CC in a July budget, 01, RL, A and ICR in the unaudited actuals; with
RL's net state aid equal to the ledger's state aid, the two comparisons pass
too. The descriptions name the other exceptions.

Sound files:
  1212345.txt       an ordinary ("Other") file: ledger, element, explanation
                    and check-log groups of the unaudited actuals (A, BA).
                    Its ledger is no finished one: the review finds funds 01
                    and 13 out of balance (BALANCE-FDxRS, CEFB=FD-EQUITY),
                    their beginning balances missing against the state's
                    prior-year figures (PY-EFB=CY-BFB), negative expenditures
                    (EXP-POSITIVE, OBJ-POSITIVE, warnings) and no adoption
                    cycle (BDGT-ADOPTION-PRVDED); the file's explanation of
                    OBJ-POSITIVE for object 1100 of fund 01, with its check
                    log row, leaves that warning explained
  1212345.DAT       an official file of the same LEA, with the same review
                    but for CEFB=FD-EQUITY of fund 13 (an official import
                    writes no recalculated balances)
Broken files, each breaking one rule of the prescan:
  broken-detail-first.txt      the file starts with a detail
  broken-header-after-eof.txt  a group follows the end-of-file record
  broken-trailer-count.txt     the group end counts 12 details for 11
  broken-official-after-end.DAT  a data group after the official trailer
  broken-official-version.DAT  written by another major version
  broken-period-type.txt       period I1 with budget data of another year
Data sets for the technical review, period BD1 (July 1 budget, dual adoption),
each choosing the dual adoption cycle:
  1212347.txt       Kestrel Valley HSD: a budget whose only exceptions are
                    warnings that can be explained (resource 9999 is no valid
                    code: CHECKRESOURCE, CHK-FUNDxRESOURCE,
                    CHK-RESOURCExOBJECT), and estimated actuals that pass
                    every other check, their asset and debt forms carrying
                    the state's prior-year land and bonds
  3131410.txt       Larkmoor Union ESD: estimated actuals that fail the code,
                    balance and prior-year checks (invalid funds, goal,
                    function and object, unbalanced funds and account groups,
                    a beginning balance without a prior-year ending balance)
                    and the ledger checks that weigh them; their ending
                    balances become the budget's beginning balances, so the
                    budget fails the fund codes too, while its beginning
                    balances agree with them
  3131420.txt       Sedgewick Valley AA: budget and estimated actuals that
                    pass every other check: once Forms 01, RL, A, CB and CC
                    are saved, only warnings are left to explain (MYP-PROVIDE
                    in the budget too), and both data sets become valid
  1212346.txt       Fernhollow ESD, a basic aid district: a budget whose
                    supplemental data disagrees with its ledger in every
                    district comparison (all but the PERS reduction, which a
                    basic aid district is not held to, and DP-OVERDISTRIBUTED,
                    which cannot be explained) and whose JUV form is missing,
                    and estimated actuals that pass every supplemental check.
                    The budget spends more than it has (EFB-NEGATIVE,
                    OBJ-POSITIVE of 9790 and 979Z), transfers its revenue
                    limit out (REV-POSITIVE) and its PERS reduction disagrees
                    (PERS-REDUCTION); JUV-IMPORT and MYP-PROVIDE ask for forms
                    saved in the program. Every one of these is a warning or a
                    difference that can be explained: once explained and Form
                    01 saved, the budget is valid. The estimated actuals
                    carry every form the export phase asks for
  1212345-budget.txt  Brightwater USD, no basic aid: the same budget, which
                    raises RL-PERS-REDUCTION in place of RL-CALC-BASIC-AID
                    (a unified district meets its classroom compensation
                    minimum), and estimated actuals that begin with the
                    state's prior-year balances of funds 01 and 13
  1212100.txt       Marrow COE: a budget that fails every county-office
                    supplemental comparison (DP-OVERDISTRIBUTED aside) and
                    misses its JUV form, with the district budget's ledger
                    warnings, and estimated actuals that pass every
                    supplemental check, beginning with the state's negative
                    prior-year balance of fund 01 (OBJ-POSITIVE of 9791)
Data sets for the supplemental and export checks, period A (unaudited
actuals), column BA:
  1212346-actuals.txt  Fernhollow ESD: ledger and form values that fail every
                    family of them, and stay invalid: transportation
                    (TRAN-IMPORT, -CHARGE, -REIMB), attendance (CORR-NO-ADA,
                    DAY-ADA), program cost (PCR-GF-EXPENDITURES,
                    PCRAF-UNDISTRIBUTED), fund 51 (FUND51-IMPORT, LTD-IMPORT),
                    more data processing redistributed than the ledger holds
                    (DP-OVERDISTRIBUTED, fatal), IC-NEGATIVE and the
                    export-phase presence checks (RL-SUPP-, UNAUDIT-CERT-,
                    A-PROVIDE). Its ledger holds no assets or liabilities:
                    every fund and resource fails BALANCE-FDxRS and
                    CEFB=FD-EQUITY, the restricted ones and fund 51 also
                    EFB-NEGATIVE; fund 51's negative revenue gives
                    REV-POSITIVE and OBJ-POSITIVE; no adoption cycle is chosen
  1212347-actuals.txt  Kestrel Valley HSD: the same kinds of ledger rows with
                    the form values that let those supplemental checks pass,
                    but for ADA-RL-COMPARISON (no revenue limit ADA) and
                    LTD-IMPORT; its ledger fails the balance checks as the
                    other's does and begins without the state's prior-year
                    land and bonds (PY-ECA=CY-BCA, PY-ELTD=CY-BLTD)
  3131420-actuals.txt  Sedgewick Valley AA: the unaudited actuals of the July
                    budget's agency, a ledger that passes every check, with
                    the certification (CA.CERT.OPTION.1, the adoption cycle)
                    and the program cost total (PCR.TOTAL.PRG.TOTAL.GF) that
                    a file may carry; the rest is the forms' (FUND01-, RL-SUPP-,
                    A- and ICR-PROVIDE, RL-CALC, RL-STATE-AID, CU-CENTRAL-ADMIN,
                    IC-PCT), and the warnings BD-SUPT-NOT-ZERO,
                    OTHER-ADMIN-NOT-ZERO and CURRENT-CALC-EXP are to explain.
                    With 3131420.txt it is the README's first hour, which
                    main/reports/tests/SampleAgencyReviewTest.cpp walks
  Form stamps are never imported: the export-phase checks of saved forms
  (FUND01-PROVIDE, ICR-PROVIDE) fail for both until the forms are saved in
  the program, and LTD-ACTIVITY passes (Form DEBT not saved).
Run it in this folder: python3 make_samples.py
"""

KEY = '1212345'


def item(value):
    return '"' + value.replace('"', '""') + '"'


def line(*items):
    return ','.join(item(i) for i in items) + '\r\n'


LEDGER = [  # account, amount, import flag (None: no flag item)
    ('0100000000000008011', '1,250,000.00', 'I'),
    ('0100000000000008590', '48,500.25', 'I'),
    ('0100000000111001100', '-612,300.10', None),
    ('0100000000000009110', '75,000.00', None),
    ('0100000000000009790', '0.00', 'I'),
    ('1300000000000008220', '21,040.00', 'I'),
    ('1300000000370001300', '-19,880.40', None),
]
ELEMENTS = [
    ('SE.FED.CONT', '1200.00'),
    ('SE.STATE', '350.50'),
    ('TR.MILES', '40211'),
    ('TRC.VALID', 'TRUE'),
]
# The agency's explanation of a warning its review finds (the negative
# teachers' salaries of fund 01), with the check log row it explains, keyed
# as the review keys that check: its next review finds the exception
# explained.
EXPLANATIONS = [
    ('OBJ-POSITIVE', '01', '1100', '*', 'A one-time transfer.^^Reversed in July.'),
]
CHECKLOG = [
    ('OBJ-POSITIVE', '01', '1100', '*', 'FUND', 'OBJECT', '',
     'Negative balance of object 1100^^in fund 01', 'W', 'E', '-612300.10', '', '0',
     '-612300.10', '0', '1'),
]


def group(year, colcode, tag, rows, period='A', count=None, key=KEY):
    header = [year, key, period, colcode] + ([tag] if tag else [])
    out = [line(*header)]
    for row in rows:
        out.append(line(*[v for v in row if v is not None]))
    out.append(line('-1', 'EOD', key, period, colcode, str(len(rows) if count is None else count)))
    return out


# Accounts: fund, resource, project year, goal, function, object.
BALANCED_BUDGET = [
    ('0100000000000008011', '1,000.00', 'I'),  # revenue
    ('0100000111010001100', '1,000.00', 'I'),  # teachers' salaries
]
EXPLAINABLE_BUDGET = BALANCED_BUDGET + [
    ('0199990000000008011', '250.00', 'I'),  # resource 9999 is no valid code
    ('0199990111010001100', '250.00', 'I'),
]
FAILING_ACTUALS = [
    ('8800000000000008011', '100.00', 'I'),  # fund 88 is no valid code
    ('1300000000000009791', '75.00', 'I'),  # no prior-year ending balance
    ('7600000000000009110', '40.00', 'I'),  # agency assets without liabilities
    ('9600000000000009990', '500.00', 'I'),  # investment without fixed assets
    ('9700000000000009980', '30.00', 'I'),  # other debits without debt
    ('0900000000000009791', '20.00', 'I'),  # charter fund balance
    ('0100000ZZZZ99994300', '10.00', 'I'),  # goal and function not valid
    ('0100000000010004300', '15.00', 'I'),  # goal 0000 not valid with function 1000
    ('0100000111010001234', '5.00', 'I'),  # object 1234 not valid
]


# The supplemental comparisons: ledgers and forms that disagree in every
# comparison, and ledgers and forms that agree in every one.
SUPP_FAILING_LEDGER = [
    ('0100000000000008011', '5,000.00', 'I'),  # state aid
    ('0100000000000008021', '2,000.00', 'I'),  # local revenues
    ('0100000000000008092', '700.00', 'I'),  # PERS reduction transfer
    ('0100000000000008091', '-13,200.00', 'I'),  # the revenue limit transfers out
    ('0165000000000008091', '12,000.00', 'I'),  # special-education transfer
    ('0124000000000008091', '900.00', 'I'),  # juvenile court transfer
    ('0125000000000008091', '300.00', 'I'),  # pregnant-minor transfer
    ('0133100000000008181', '4,000.00', 'I'),  # federal special education
    ('0165000000000008311', '20,000.00', 'I'),  # special-education master plan
    ('0165000000000008791', '3,000.00', 'I'),  # SELPA redistributions
    ('0100000111010001100', '500,000.00', 'I'),  # teachers' salaries
    ('0100000000071001100', '500.00', 'I'),  # board costs that cancel out
    ('0100000000071002100', '-500.00', 'I'),
    ('0100000000072001100', '300.00', 'I'),  # administration that cancels out
    ('0100000000072002100', '-300.00', 'I'),
    ('0100000000077001100', '250.00', 'I'),  # data processing, not redistributed
]
SUPP_FAILING_FORMS = [
    ('CA.ADOPTION.CYCLE', 'D'),  # the required special-education data is there
    ('SE.ENT.TOTAL.ALLOWANCE', '40000'),
    ('RL.PROP.TAX', '1500'),
    ('RL.ST.AID.NET.REV.LIMIT', '3000'),
    ('RL.PROP.TAX.TOTAL', '1500'),
    ('RL.CO.BOS', '500'),
    ('RL.PERS.REDUCT', '1000'),
    ('SE.CO.SE.PROP.TAX.ALLOWANCE', '800'),
    ('A.K12.TOTAL.RL', '950'),
    ('RL.NONGROWTH.ADA', '940'),
    ('SE.RL.XFR.TOTAL.ALLOWANCE', '11000'),
    ('RL.SE.DAY.XFER', '12000'),
    ('RL.JUV.COMM', '500'),
    ('RL.COMM.SD.XFR', '200'),
    ('RL.PREG.DEF.XFR', '100'),
    ('SE.FED.CONT.ALLOWANCE', '3500'),
    ('SE.ST.AID.NET.ALLOWANCE', '25000'),
    ('CEB.PCT.EXPENDED', '0.55'),
    ('RL.TOTAL', '3000'),  # the supplemental data the export phase asks for
    ('CB.CONTACT.1', 'Ada Finch'),
    ('CC.HW.CONTACT', 'Ada Finch'),
]
SUPP_PASSING_LEDGER = [
    ('0100000000000008011', '1,000.00', 'I'),
    ('0100000000000008590', '629,000.00', 'I'),  # the revenues that balance the costs
    ('0100000111010001100', '500,000.00', 'I'),
    ('0100000000071001100', '30,000.00', 'I'),  # board and superintendent
    ('0100000000072001100', '100,000.00', 'I'),  # other general administration
]
SUPP_PASSING_FORMS = [
    ('CA.ADOPTION.CYCLE', 'D'),
    ('RL.ST.AID.NET.REV.LIMIT', '1000'),
    ('RL.PROP.TAX.TOTAL', '0'),
    ('CEB.PCT.EXPENDED', '0.61'),
    ('ICR.CLASS.UNITS.ADMIN', '20'),
    ('ICR.CLASS.UNITS.TOTAL', '100'),
    ('ICR.TOTAL', '8000'),
    ('ICR.BASE.COSTS.TOTAL', '100000'),
    ('RL.TOTAL', '1000'),
    ('CB.CONTACT.1', 'Ada Finch'),
    ('A.K12.TOTAL.RL', '950'),
    ('RL.NONGROWTH.ADA', '950'),
]


def supplemental_file(key, basic_aid, county_office=False, carried=()):
    """carried: ledger rows of the estimated actuals that begin with the
    state's prior-year ending balances of the LEA and use them up, so that
    the budget begins at zero."""
    # A county office with a basic aid entitlement would not be compared.
    forms = SUPP_FAILING_FORMS + ([('RL.BASIC.AID.ENT', '1000')] if basic_aid else [])
    passing_forms = list(SUPP_PASSING_FORMS)
    if county_office:
        # The supplemental data the export phase asks a county office for.
        office = [('RL.OTHER.CSSF.TOTAL', '3000'), ('A.EL.HS.TOTAL.RL', '950')]
        forms += office
        passing_forms += office
    balances = [(account, amount, 'I') for account, amount in carried]
    # The estimated actuals come first: the budget begins with their ending
    # balances, which the recalculation after the budget's import carries.
    groups = (group('2002/03', 'BE', None, SUPP_PASSING_LEDGER + balances, period='BD1', key=key) +
              group('2002/03', 'BE', 'ELEMENT', passing_forms, period='BD1', key=key) +
              group('2003/04', 'BB', None, SUPP_FAILING_LEDGER, period='BD1', key=key) +
              group('2003/04', 'BB', 'ELEMENT', forms, period='BD1', key=key))
    return other_file(groups, key=key)


# Unaudited actuals that exercise the supplemental and export checks: general
# fund salaries, home-to-school transportation (resource 7230, function
# 3600), adults in correctional facilities (resource 6015, goal 4620),
# community day schools (resource 2430, goal 3550) and fund 51.
SUPPLEMENTAL_LEDGER = [
    ('0100000000000008011', '9,000.00', 'I'),
    ('0100000111010001100', '1,000.00', 'I'),
    ('0172300000036005800', '1,500.00', 'I'),  # undistributed, function 3600
    ('5100000000000008611', '-2,400.00', 'I'),
    ('5100000000091007438', '2,400.00', 'I'),
]
FAILING_SUPPLEMENTAL_LEDGER = SUPPLEMENTAL_LEDGER + [
    ('0160150462010001100', '250.00', 'I'),
    ('0124300355010001100', '300.00', 'I'),
    ('0100000000077001100', '100.00', 'I'),  # data processing, undistributed
]
FAILING_ELEMENTS = [
    ('TRAN.RPT.COST.RECON.NONTRAN.HS', '250'),  # charges in error beyond 100
    ('TRAN.RPT.COST.REIMB.HS', '400'),  # no service schedule agrees
    ('A.CORRECTIONAL.AN', '0'),  # correctional ledger rows without ADA
    ('A.GE.DAY.EL.AN', '12'),  # community day ADA without Form DAY
    ('PCR.TOTAL.PRG.TOTAL.GF', '2000'),  # the general fund spends 3,150.00
    ('ICR.SUPPORT.TOTAL', '400'),  # more data processing than the ledger's 100.00
    ('RL.TOTAL', '0'),
    ('CA.CERT.OPTION.1', '1'),
    ('CA.ADOPTION.CYCLE', 'X'),
    ('A.K12.TOTAL.RL', '0'),
    ('ICR.ICR', '-1.5'),
]
PASSING_ELEMENTS = [
    ('TRAN.RPT.ALLOW.APRV.TRAN.EXP.EDP130.HS', '1500'),
    ('TRAN.RPT.OTHER.MILES.XFR.YESNO.HS', 'NO'),
    ('TRAN.RPT.OTHER.MILES.XFR.YESNO.SH', 'NO'),
    ('TRAN.RPT.PUPILS.ONEWAY.HS', '120'),
    ('PCR.TOTAL.PRG.TOTAL.GF', '2500'),
    ('PCRAF.AF.TOTAL.ALLOC.FN3600.FCT', '120'),
    ('51A.BOND.OUT.FYE.C.001', '1200000'),
    ('RL.TOTAL', '2500000'),
    ('CA.CERT.OPTION.1', '1'),
    ('CA.ADOPTION.CYCLE', 'S'),
    ('A.K12.TOTAL.RL', '1771.45'),
    ('ICR.ICR', '7.25'),
]


# The unaudited actuals of an agency whose ledger passes every check: the
# file carries the certification and the program cost total; the forms the
# review asks for are the user's to fill and save.
CERTIFIED_ACTUALS = [
    ('CA.CERT.OPTION.1', '1'),
    ('CA.ADOPTION.CYCLE', 'D'),
    ('PCR.TOTAL.PRG.TOTAL.GF', '1000'),  # the general fund spends 1,000.00
]


def actuals_file(key, ledger, elements):
    return other_file(group('2002/03', 'BA', None, ledger, key=key) +
                      group('2002/03', 'BA', 'ELEMENT', elements, key=key), key=key)


# Each review file chooses the dual adoption cycle for both data sets of its
# period, as the supplemental review asks.
ADOPTION = [('CA.ADOPTION.CYCLE', 'D')]
# The beginning balances of LEA 12347's asset and debt forms: the state's
# figures of 2001/02 for land (fund 96) and bonds (fund 97).
CARRIED_FORMS = [
    ('ASSET.GOV.LAND.9410.BEG.BAL', '1000.00'),
    ('DEBT.GOV.GO.BONDS.9661.BEG.BAL', '200.00'),
]


def review_file(key, budget, actuals, actuals_forms=()):
    groups = (group('2003/04', 'BB', None, budget, period='BD1', key=key) +
              group('2003/04', 'BB', 'ELEMENT', ADOPTION, period='BD1', key=key) +
              group('2002/03', 'BE', None, actuals, period='BD1', key=key) +
              group('2002/03', 'BE', 'ELEMENT', ADOPTION + list(actuals_forms), period='BD1',
                    key=key))
    return other_file(groups, key=key)


def data_groups():
    return (group('2002/03', 'BA', None, LEDGER) + group('2002/03', 'BA', 'ELEMENT', ELEMENTS) +
            group('2002/03', 'BA', 'EXPL', EXPLANATIONS) +
            group('2002/03', 'BA', 'TRCLOG', CHECKLOG))


def other_file(groups, key=KEY):
    return groups + [line('-1', 'EOF', key, str(len(groups) + 1), '', '')]


def official_file(version, extra=()):
    groups = data_groups()
    g = 4
    d = len(LEDGER) + len(ELEMENTS) + len(EXPLANATIONS) + len(CHECKLOG)
    head = [line('', KEY, 'A', '', 'OFFICIAL'), line('VERSION', version),
            line('-1', 'EOD', KEY, 'A', '', '1')]
    counts = [('Group Count', g + 2), ('Detail Count', (g + 2) * 2 + d + 8),
              ('General Ledger Count', len(LEDGER)), ('Element Count', len(ELEMENTS)),
              ('Explanations Count', len(EXPLANATIONS)), ('TRC Log Count', len(CHECKLOG))]
    tail = [line('', KEY, 'A', '', 'OFFICIALEND')] + [line(n, str(c)) for n, c in counts]
    tail.append(line('-1', 'EOD', KEY, 'A', '', '6'))
    end = [line('-1', 'EOF', KEY, str((g + 2) * 2 + d + 8), 'OFFICIAL', '')]
    return head + groups + tail + list(extra) + end


def write(name, lines):
    with open(name, 'wb') as f:
        f.write(''.join(lines).encode('cp1252'))


def main():
    write('1212345.txt', other_file(data_groups()))
    write('1212345.DAT', official_file('1.0.0'))
    ledger = group('2002/03', 'BA', None, LEDGER)
    write('broken-detail-first.txt', [line(*LEDGER[0])] + other_file(ledger))
    write('broken-header-after-eof.txt', other_file(ledger) + ledger)
    eleven = [('01000000000000080%02d' % i, '%d.00' % (100 + i), 'I') for i in range(11)]
    write('broken-trailer-count.txt', other_file(group('2002/03', 'BA', None, eleven, count=12)))
    write('broken-official-after-end.DAT',
          official_file('1.0.0', group('2002/03', 'BA', 'EXPL', EXPLANATIONS)))
    write('broken-official-version.DAT', official_file('2.0.0'))
    write('broken-period-type.txt',
          other_file(group('2002/03', 'BB', None, LEDGER[:2], period='I1')))
    # The fund-balance recalculation carries the estimated actuals' ending
    # balances into the budget: failing actuals belong to another agency
    # than the explainable budget.
    write('1212347.txt', review_file('1212347', EXPLAINABLE_BUDGET, BALANCED_BUDGET, CARRIED_FORMS))
    write('3131410.txt', review_file('3131410', BALANCED_BUDGET, FAILING_ACTUALS))
    write('3131420.txt', review_file('3131420', BALANCED_BUDGET, BALANCED_BUDGET))
    write('1212346.txt', supplemental_file('1212346', True))
    write('1212100.txt',
          supplemental_file('1212100', False, county_office=True,
                            carried=[('0100000000000009791', '-1,250.33'),
                                     ('0100000000000008660', '1,250.33')]))
    write('1212345-budget.txt',
          supplemental_file('1212345', False,
                            carried=[('0100000000000009791', '1,684,250.75'),
                                     ('0100000111010004300', '1,684,250.75'),
                                     ('1300000000000009791', '21,007.13'),
                                     ('1300000000070001300', '21,007.13')]))
    write('1212346-actuals.txt',
          actuals_file('1212346', FAILING_SUPPLEMENTAL_LEDGER, FAILING_ELEMENTS))
    write('1212347-actuals.txt', actuals_file('1212347', SUPPLEMENTAL_LEDGER, PASSING_ELEMENTS))
    write('3131420-actuals.txt', actuals_file('3131420', BALANCED_BUDGET, CERTIFIED_ACTUALS))


main()
