#pragma once

#include <QString>

namespace wexo::schema {

// How a database is created: the owner prefix its statements use ("WEXO." or
// empty), whether FORM, FORMDEPENDENCY and TRC carry the fiscal-year column,
// whether the sample reference rows are loaded, and whether the rows of the
// sample forms are (the FORM rows of the templates in templates/ and the
// figures of the agency that fills them: the program's sample database has
// them, a test database only when it asks).
struct SchemaOptions
{
    QString ownerPrefix = QStringLiteral("WEXO.");
    bool formFiscalYear = true;
    bool sampleRows = true;
    bool sampleForms = false;
};

} // namespace wexo::schema
