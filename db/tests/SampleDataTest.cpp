/*
 * Tests SampleData::parse and SampleData::load. parse turns CSV text into a SampleTable of column
 * names and rows of QVariant fields, typed by a schema table definition. load gives the shipped
 * sample tables. The parse tests feed small texts through the VALIDATION, FORMDEPENDENCY, COUNTY,
 * TRC and STATEGL definitions and check quoting, typing, the \N null marker, the dropping of
 * fiscalyear and the RuntimeError on malformed input. The kit tests index the loaded tables by
 * name and check that rows of different tables agree with one another.
 */
#include "db/SampleData.h"

#include "db/DatabaseSchema.h"
#include "platform/base/RuntimeError.h"

#include <gtest/gtest.h>

using namespace wexo;
using namespace wexo::schema;

namespace {

// Looks a table up in DatabaseSchema by name, and puts the name into the failure message when the
// lookup gives null.
const TableDefinition& tableNamed(const char* name)
{
    const TableDefinition* table = DatabaseSchema::table(QString::fromLatin1(name));
    EXPECT_NE(table, nullptr) << name;
    return *table;
}

} // namespace

TEST(SampleDataParse, TypesFieldsByColumnAndKeepsQuotedText)
{
    // The text opens with a "#" comment line and mixes CRLF and LF line ends. In the first row the
    // quoted name holds a comma and doubled quotes, codegroup is empty, beginuse is 2002 and
    // enduse is the bare \N marker.
    const SampleTable t = SampleData::parse(tableNamed("VALIDATION"),
                                            QStringLiteral("# comment\r\n"
                                                           "leatype,validationtype,element1,"
                                                           "element2,name,codegroup,beginuse,"
                                                           "enduse\r\n"
                                                           "D,OB,979Z,0000,\"Ending, \"\"net\"\"\","
                                                           ",2002,\\N\n"
                                                           "D,OB,8590,0000,\"\\N\",,\\N,2001\n"),
                                            true);
    ASSERT_EQ(t.rows.size(), 2);
    const QVariantList& first = t.rows[0];
    EXPECT_EQ(first[4].toString(), QStringLiteral("Ending, \"net\""));
    EXPECT_FALSE(first[5].isNull()) << "an empty field is empty text, not null";
    EXPECT_EQ(first[5].toString(), QString());
    // The type comes from the column's definition. beginuse is an integer column, so "2002"
    // becomes a qlonglong, while the code columns stay text.
    EXPECT_EQ(first[6].typeId(), QMetaType::LongLong);
    EXPECT_EQ(first[6].toLongLong(), 2002);
    // An unquoted \N gives a null QVariant, unlike the empty field just before it.
    EXPECT_TRUE(first[7].isNull());
    EXPECT_EQ(t.rows[1][4].toString(), QStringLiteral("\\N")) << "a quoted \\N is text";
}

TEST(SampleDataParse, DropsTheOptionalFiscalYearWhenAsked)
{
    const QString csv = QStringLiteral("Form,DependentOnForm,Period,ColCode,fiscalyear\n"
                                       "01CS,01,A,BA,2003\n");
    // The same text is parsed twice. With true all five header columns are kept; with false
    // fiscalyear is removed from the column list and from every row.
    const SampleTable with = SampleData::parse(tableNamed("FORMDEPENDENCY"), csv, true);
    const SampleTable without = SampleData::parse(tableNamed("FORMDEPENDENCY"), csv, false);
    EXPECT_EQ(with.columns.size(), 5);
    EXPECT_EQ(without.columns.size(), 4);
    EXPECT_FALSE(without.columns.contains(QStringLiteral("fiscalyear")));
    EXPECT_EQ(without.rows[0].size(), 4);
}

TEST(SampleDataParse, RefusesMalformedFiles)
{
    struct Case
    {
        const char* what;
        const char* csv;
    };
    // Each case is parsed as COUNTY: a header name the schema lacks, then data rows one field
    // shorter or longer than the header.
    const Case cases[] = {
        {"unknown column", "CCode,Nickname\n12,x\n"},
        {"too few fields", "CCode,CntyName\n12\n"},
        {"too many fields", "CCode,CntyName\n12,a,b\n"},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(SampleData::parse(tableNamed("COUNTY"), QString::fromLatin1(c.csv), true),
                     RuntimeError)
            << c.what;
    }
    // SEQUENCE is a numeric column, so the text "first" in it makes the whole file refused.
    EXPECT_THROW(SampleData::parse(tableNamed("TRC"),
                                   QStringLiteral("TRCID,LEATYPE,PERIOD,COLCODE,PHASE,SEQUENCE\n"
                                                  "X,D,A,BA,1,first\n"),
                                   true),
                 RuntimeError);
    // The exponent form "1e5" is refused for valueDATA even though it names a number.
    EXPECT_THROW(
        SampleData::parse(tableNamed("STATEGL"),
                          QStringLiteral("leaid,fiscalyear,period,ColCode,account,valueDATA\n"
                                         "12345,2001,A,BA,x,1e5\n"),
                          true),
        RuntimeError)
        << "amounts are plain decimals";
}

// One catalogue line stands for its check in every LEA type, period and
// column code it names.
TEST(SampleDataParse, CatalogueLineStandsForEachDataSetItNames)
{
    // Traced: X lists LEA types D and J and periods BD2 and I1, and its "*" stands for every
    // column code of each period (BB, BE, BA for BD2; IO, IB, IA, IP for I1), so it gives 2 × 7 =
    // 14 rows. Y names one of each and stays one row. Z pairs each listed column code only with a
    // listed period it belongs to, so BE goes with BS1 and BA with A.
    const SampleTable t =
        SampleData::parse(tableNamed("TRC"),
                          QStringLiteral("TRCID,LEATYPE,PERIOD,COLCODE,PHASE,SEQUENCE\n"
                                         "X,D J,BD2 I1,*,2,5\n"
                                         "Y,C,A,BA,1,1\n"
                                         "Z,C,BS1 A,BE BA,1,2\n"),
                          true);
    // Joining each row's fields with spaces lets the whole expansion, order included, be compared
    // as one list. The expected order has LEA type outermost, then period, then column code.
    QStringList rows;
    for (const QVariantList& row : t.rows) {
        QStringList fields;
        for (const QVariant& field : row)
            fields << field.toString();
        rows << fields.join(u' ');
    }
    EXPECT_EQ(rows, QStringList({"X D BD2 BB 2 5", "X D BD2 BE 2 5", "X D BD2 BA 2 5",
                                 "X D I1 IO 2 5", "X D I1 IB 2 5", "X D I1 IA 2 5", "X D I1 IP 2 5",
                                 "X J BD2 BB 2 5", "X J BD2 BE 2 5", "X J BD2 BA 2 5",
                                 "X J I1 IO 2 5", "X J I1 IB 2 5", "X J I1 IA 2 5", "X J I1 IP 2 5",
                                 "Y C A BA 1 1", "Z C BS1 BE 1 2", "Z C A BA 1 2"}));
    // A column code of none of its periods, or a period that is none.
    for (const char* line : {"X,D,A BD1,IO,1,1", "X,D,Q1,*,1,1"}) {
        // IO belongs to neither A nor BD1, and Q1 is no period, so each line makes the file
        // refused.
        EXPECT_THROW(SampleData::parse(tableNamed("TRC"),
                                       QStringLiteral("TRCID,LEATYPE,PERIOD,COLCODE,PHASE,"
                                                      "SEQUENCE\n") +
                                           QLatin1String(line),
                                       true),
                     RuntimeError)
            << line;
    }
}

// The shipped rows must agree with each other: a fault here shows up much
// later as a form or check that finds nothing.
TEST(SampleDataKit, ShippedRowsAreConsistent)
{
    // Indexes the loaded tables by name. If a name were loaded twice, only the later table would
    // be kept.
    const QList<SampleTable> tables = SampleData::load(true);
    QHash<QString, SampleTable> byName;
    for (const SampleTable& t : tables)
        byName.insert(t.table, t);

    ASSERT_TRUE(byName.contains(QStringLiteral("VERSION")));
    // There must be exactly one VERSION row, holding 2002_1, the same text the created sample
    // databases in the schema tests return.
    ASSERT_EQ(byName[QStringLiteral("VERSION")].rows.size(), 1);
    EXPECT_EQ(byName[QStringLiteral("VERSION")].rows[0][0].toString(), QStringLiteral("2002_1"));

    QSet<QString> counties;
    for (const QVariantList& row : byName[QStringLiteral("COUNTY")].rows)
        counties.insert(row[0].toString());
    QSet<QString> leaTypes;
    QSet<QString> districtTypes;
    // Each LEA id has five characters and names a county loaded above. Its LEA type (column 3) and
    // district type (column 4) are gathered so they can be compared as sets below.
    for (const QVariantList& row : byName[QStringLiteral("LEA")].rows) {
        EXPECT_EQ(row[0].toString().size(), 5) << row[0].toString().toStdString();
        EXPECT_TRUE(counties.contains(row[2].toString())) << row[0].toString().toStdString();
        leaTypes.insert(row[3].toString());
        districtTypes.insert(row[4].toString());
    }
    EXPECT_EQ(leaTypes, (QSet<QString>{"C", "D", "J"}));
    // Every district type that has a name ("12" has none, so no LEA's name
    // could agree with it).
    EXPECT_EQ(districtTypes, (QSet<QString>{"00", "42", "48", "52", "54", "56"}));

    const SampleTable& stateGL = byName[QStringLiteral("STATEGL")];
    const qsizetype account = stateGL.columns.indexOf(QStringLiteral("account"));
    // Each pair is an offset and a length into the 19-character account. The six slices are
    // contiguous (2+4+1+4+4+4 = 19) and must equal, in order, the six columns after account. For
    // example, the column right after account holds code.mid(0, 2) and the next one code.mid(2,
    // 4).
    const QList<std::pair<qsizetype, qsizetype>> segments = {{0, 2}, {2, 4},  {6, 1},
                                                             {7, 4}, {11, 4}, {15, 4}};
    for (const QVariantList& row : stateGL.rows) {
        const QString code = row[account].toString();
        // ASSERT ends the test at the first account of another length, so the segment checks only
        // run on 19-character codes.
        ASSERT_EQ(code.size(), 19);
        for (qsizetype s = 0; s < segments.size(); ++s) {
            EXPECT_EQ(row[account + 1 + s].toString(),
                      code.mid(segments[s].first, segments[s].second))
                << code.toStdString();
        }
    }

    QSet<QString> validationTypes;
    bool open = false;
    bool bounded = false;
    // open records that some check holds in every year (both bounds null), and bounded that some
    // check has both bounds set. The shipped catalogue must hold at least one of each.
    for (const QVariantList& row : byName[QStringLiteral("VALIDATION")].rows) {
        validationTypes.insert(row[1].toString());
        // Columns 6 and 7 of VALIDATION are beginuse and enduse, as in the parse test above.
        open = open || (row[6].isNull() && row[7].isNull());
        bounded = bounded || (!row[6].isNull() && !row[7].isNull());
    }
    EXPECT_EQ(validationTypes, (QSet<QString>{"FU", "RS", "GO", "FN", "OB", "FUGO", "FUFN", "FUOB",
                                              "FURS", "FNOB", "RSOB", "GOFN"}));
    EXPECT_TRUE(open);
    EXPECT_TRUE(bounded);
}

// A user picks an LEA by its name; the reports and checks go by its types.
TEST(SampleDataKit, LEANamesAgreeWithTheirTypes)
{
    struct Kind
    {
        const char* inName;
        const char* districtType;
        const char* leaType;
    };
    // Each kind pairs a text found in an LEA's name with the district type and the LEA type that
    // the name implies.
    const Kind kinds[] = {
        {"County Office of Education", "00", "C"},
        {"Elementary", "52", "D"},
        {"High School", "56", "D"},
        {"Unified", "54", "D"},
        {"Administrative Agency", "48", "D"},
        {"JPA", "42", "J"},
    };
    for (const SampleTable& t : SampleData::load(true)) {
        if (t.table != u"LEA")
            continue;
        // Every kind whose text appears in the name is counted and checked. A name holding two
        // kinds' texts, or none, fails the single-match check below.
        for (const QVariantList& row : t.rows) {
            const QString name = row[1].toString();
            SCOPED_TRACE(name.toStdString());
            int matches = 0;
            for (const Kind& kind : kinds) {
                if (!name.contains(QLatin1String(kind.inName)))
                    continue;
                ++matches;
                EXPECT_EQ(row[4].toString(), QLatin1String(kind.districtType));
                EXPECT_EQ(row[3].toString(), QLatin1String(kind.leaType));
            }
            EXPECT_EQ(matches, 1) << "the name tells one kind of agency";
        }
    }
}
