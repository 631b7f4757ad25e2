#pragma once

#include <QString>

namespace wexo {

class BatchStatement;

// What a column holds, as far as writing a text into it is concerned.
enum class ColumnKind { Text, Integer, Amount };

// How a text given to a writer reaches a column of its kind. Texts are stored
// as given. An integer or amount column takes a number: blank text becomes
// NULL (it stays empty when read back, on every engine), an amount is
// rounded to four decimals, and text that is no number goes to the database
// unchanged, which stores or refuses it as its column type says.
class WriteValue
{
public:
    // The value as an SQL literal: quoted by the one quoting function, or
    // NULL, or a plain number.
    static QString literal(ColumnKind kind, const QString& value);
    // The value bound to the statement's marker.
    static void bind(BatchStatement& statement, int position, ColumnKind kind,
                     const QString& value);
};

} // namespace wexo
