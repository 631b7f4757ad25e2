#pragma once

#include <QString>

namespace wexo::schema {

// How a database is created: the owner prefix its statements use ("WEXO." or
// empty), whether FORM, FORMDEPENDENCY and TRC carry the fiscal-year column,
// and whether the sample reference rows are loaded.
struct SchemaOptions
{
    QString ownerPrefix = QStringLiteral("WEXO.");
    bool formFiscalYear = true;
    bool sampleRows = true;
};

} // namespace wexo::schema
