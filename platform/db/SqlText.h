#pragma once

#include <QString>
#include <QVariant>

namespace wexo::db {

// The one quoting function for a value that must go into SQL text: a
// single-quoted literal with embedded quotes doubled. Prefer binding. The
// literal can never end early, also where a driver converts the text: a
// value holding half a character (which a conversion would join with the
// quote after it) never reaches a driver, since Connection::Admits refuses
// every statement that holds one.
QString QuoteLiteral(const QString& value);

// A field value as text: empty for null, integers in decimal, doubles in the
// shortest form that reads back to the same double (plain decimal, "." point,
// no exponent, so an exact sum of 12.34 reads "12.34"), texts unchanged.
QString ValueText(const QVariant& value);

// The value as a driver can bind it: a null gets a type, which ODBC needs.
QVariant BindableValue(const QVariant& value);

// Why a text cannot leave the program as it stands, empty when it can: a
// NUL character, at which an engine would cut it short, or half a
// character (a UTF-16 surrogate without its other half), which a driver's
// conversion to UTF-8 joins with the unit after it, so that a quote after
// it no longer ends its literal.
QString TextFault(QStringView text);
// The same for a value: only a text can hold either.
QString ValueFault(const QVariant& value);
// The same for UTF-8 bytes: a NUL, or bytes that are no valid UTF-8 (a
// surrogate encoded on its own included).
QString Utf8Fault(const char* text, qsizetype size);
// The UTF-8 of a text to bind as bytes. Half a character stays the three
// bytes of its unit, which Utf8Fault refuses, where QString::toUtf8 would
// put U+FFFD in its place unseen.
QByteArray Utf8Bytes(QStringView text);

} // namespace wexo::db
