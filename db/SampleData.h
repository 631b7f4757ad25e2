#pragma once

#include "SampleTable.h"
#include "TableDefinition.h"

namespace wexo::schema {

// The sample reference rows kept as CSV text under db/sample/, one file per
// table named after it. Lines starting with "#" are comments, the first other
// line names the columns, "\N" unquoted is a null, a field in double quotes may
// hold commas and doubled quotes.
class SampleData
{
public:
    // Every table that has a sample file. Without the optional fiscal-year
    // column its values are left out.
    static QList<SampleTable> load(bool withOptionalFiscalYear);

    // Throws RuntimeError on a column the table does not have, a row with the
    // wrong number of fields, or a number that does not parse.
    static SampleTable parse(const TableDefinition& table, const QString& csvText,
                             bool withOptionalFiscalYear);
};

} // namespace wexo::schema
