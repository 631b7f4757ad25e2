#pragma once

#include "SampleTable.h"
#include "TableDefinition.h"

namespace wexo::schema {

// The sample rows kept as CSV text, one file per table named after it: the
// reference rows under db/sample/, the rows of the sample forms under
// db/sample/forms/. Lines starting with "#" are comments, the first other
// line names the columns, "\N" unquoted is a null, a field in double quotes may
// hold commas and doubled quotes. A line of the check catalogue (TRC) stands
// for a check in several data sets: its LEATYPE and PERIOD may list codes
// separated by blanks, and its COLCODE lists column codes (each taken in
// the periods that have it) or is "*" for every column code of the period.
class SampleData
{
public:
    enum class Set { Reference, Forms };

    // Every table that has a sample file in the set. Without the optional
    // fiscal-year column its values are left out.
    static QList<SampleTable> load(bool withOptionalFiscalYear, Set set = Set::Reference);

    // Throws RuntimeError on a column the table does not have, a row with the
    // wrong number of fields, or a number that does not parse.
    static SampleTable parse(const TableDefinition& table, const QString& csvText,
                             bool withOptionalFiscalYear);
};

} // namespace wexo::schema
