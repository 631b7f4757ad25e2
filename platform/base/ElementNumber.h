#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace wexo {

// How long a number a stored element value may hold. Element values are
// texts (codes, names, explanations and numbers alike), and template
// statements read them as numbers with a cast, which PostgreSQL works out in
// proportion to the digits it finds, looking for no timeout or cancel
// inside one call: a text of 32,767 digits divided by another took half a
// second, and an exponent moves a number's point by up to 131,072 places
// ("1e131071" is a number of 131,072 digits). So a stored element value
// holds at most Run digits and points in a row, and after a digit or point
// no exponent of more than ExponentDigits digits ("1.5e999", never
// "1e1000"). Both hold for every part of such a text too (a trimmed or
// upper-cased value, a substring), so that the count of a template
// statement's work may rely on them wherever it reads a part of one.
//
// Real values come nowhere near them: amounts, rates and counts hold a few
// dozen digits, and a long text breaks its digits with blanks and words. On
// PostgreSQL the database holds every writer to them (a check on the
// column, ElementNumberBound), on SQLite the connection holds a template's
// statement to them (SqliteElementCheck); the import and a form's save
// refuse a value past them on both engines, naming its line or cell, and
// the export a value an earlier version stored.
struct ElementNumber
{
    // As many as numeric's largest declared precision.
    static constexpr qsizetype Run = 1000;
    static constexpr qsizetype ExponentDigits = 3;

    // What of a stored element value (its quotes escaped as stored) lies
    // past the bounds, for a message that reads "<holder> holds <what>":
    // "1,204 digits and points in a row, ...". Empty when it holds none.
    static QString pastBound(QStringView stored);
    // The same of a value as a database or file hands it out, in UTF-8: a
    // value of at most Run bytes with no "e" in it holds nothing past the
    // bounds and is not decoded, as nearly every value is.
    static QString pastBoundOfUtf8(QByteArrayView stored);
};

} // namespace wexo
