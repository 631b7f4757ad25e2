#pragma once

#include <QByteArray>
#include <QString>

namespace wexo::db {

// The text of a PostgreSQL array, built element by element in UTF-8: bound
// as one value and cast to its column's array type, it carries a column of
// many rows through the driver, where a value bound each would cost the
// driver's and Qt's work per value. Every element is quoted, so a text of
// any characters stays one element; what the text holds is data to the
// server, never SQL.
class ArrayText
{
public:
    ArrayText();

    void appendNull();
    // UTF-8 text; its faults (Utf8Fault) are noted, the first one kept.
    void appendUtf8(const char* text, qsizetype size);
    void appendInteger(qint64 value);
    // An amount in ten-thousandths, in its exact decimal form.
    void appendDecimal(qint64 tenThousandths);

    qsizetype count() const { return m_count; }
    // Why an element cannot leave the program (see Utf8Fault), and its
    // 0-based number; empty when none.
    const QString& fault() const { return m_fault; }
    qsizetype faultElement() const { return m_faultElement; }
    // The array's text, closed.
    const QByteArray& text();
    // Empties the array for the next statement, keeping its memory.
    void clear();

private:
    void separate();

    QByteArray m_text;
    qsizetype m_count = 0;
    bool m_closed = false;
    QString m_fault;
    qsizetype m_faultElement = -1;
};

} // namespace wexo::db
