#pragma once

#include <QString>
#include <QVariant>

namespace wexo::db {

// The one quoting function for a value that must go into SQL text: a
// single-quoted literal with embedded quotes doubled. Prefer binding.
QString QuoteLiteral(const QString& value);

// A field value as text: empty for null, integers in decimal, doubles in the
// shortest form that reads back to the same double (plain decimal, "." point,
// no exponent, so an exact sum of 12.34 reads "12.34"), texts unchanged.
QString ValueText(const QVariant& value);

// The value as a driver can bind it: a null gets a type, which ODBC needs.
QVariant BindableValue(const QVariant& value);

// Whether the value is a text holding a NUL character, which an engine
// would store cut short at the NUL (ODBC) and no writer may send.
bool HoldsNul(const QVariant& value);

} // namespace wexo::db
