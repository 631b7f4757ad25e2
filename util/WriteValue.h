#pragma once

#include <QString>
#include <QStringView>

namespace wexo {

// What a column holds, as far as writing a text into it is concerned.
enum class ColumnKind { Text, Integer, Amount };

// A text given to a writer for a column, in the form it is written. Texts
// are written as given. An integer or amount column takes a number: blank
// text becomes NULL (it reads back empty on every engine), an amount is
// rounded to four decimals, and text that is no number goes to the database
// unchanged, which stores or refuses it as its column type says.
class WriteValue
{
public:
    // Decimal: an amount, integer() holding its ten-thousandths.
    enum class Form { Null, Text, Integer, Decimal };

    // The value refers to the given text, which must outlive it.
    static WriteValue of(ColumnKind kind, QStringView value);

    Form form() const { return m_form; }
    // The text of a Text value (for the others, the text it was made of).
    QStringView text() const { return m_text; }
    qint64 integer() const { return m_integer; }
    // The canonical text of an amount in ten-thousandths.
    static QString decimalText(qint64 tenThousandths);

    // The value as an SQL literal: NULL, a plain integer, or text quoted by
    // the one quoting function.
    QString literal() const;

private:
    Form m_form = Form::Null;
    QStringView m_text;
    qint64 m_integer = 0;
};

} // namespace wexo
