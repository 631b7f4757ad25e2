/*
 * Builds a PostgreSQL array literal in UTF-8. clear opens it with a brace, each append puts a
 * comma before every element but the first, and text closes it once. So every element must be
 * appended before text is read, and clear comes before reuse. Only the first UTF-8 fault is kept,
 * with its element number, for the caller to report.
 */
#include "ArrayText.h"

#include "SqlText.h"

#include <cstring>

namespace wexo::db {

ArrayText::ArrayText()
{
    clear();
}

void ArrayText::clear()
{
    m_text.resize(1);
    m_text[0] = '{';
    m_count = 0;
    m_closed = false;
    m_fault.clear();
    m_faultElement = -1;
}

void ArrayText::separate()
{
    Q_ASSERT(!m_closed);
    // m_count is the number of elements already written; only the first goes without a comma.
    if (m_count++ > 0)
        m_text.append(',');
}

void ArrayText::appendNull()
{
    separate();
    m_text.append("NULL", 4);
}

void ArrayText::appendUtf8(const char* text, qsizetype size)
{
    // Once a fault is noted, later elements are not checked. The faulty element is still appended,
    // so later element numbers stay in step.
    if (m_fault.isEmpty()) {
        m_fault = Utf8Fault(text, size);
        if (!m_fault.isEmpty())
            m_faultElement = m_count;
    }
    separate();
    // Inside the quotes only a quote and a backslash are taken apart.
    m_text.append('"');
    const char* end = text + size;
    for (const char* from = text; from < end;) {
        const char* special = from;
        while (special < end && *special != '"' && *special != '\\')
            ++special;
        m_text.append(from, special - from);
        if (special == end)
            break;
        m_text.append('\\');
        m_text.append(*special);
        from = special + 1;
    }
    m_text.append('"');
}

void ArrayText::appendInteger(qint64 value)
{
    separate();
    m_text.append(QByteArray::number(value));
}

void ArrayText::appendDecimal(qint64 tenThousandths)
{
    separate();
    // Unsigned, so that the most negative value has a magnitude too.
    const quint64 magnitude =
        tenThousandths < 0 ? 0 - quint64(tenThousandths) : quint64(tenThousandths);
    if (tenThousandths < 0)
        m_text.append('-');
    m_text.append(QByteArray::number(magnitude / 10000));
    char fraction[6] = {'.', '0', '0', '0', '0', 0};
    // Four fraction digits are filled from the last: 12345 gives "1" and ".2345", and -1 gives
    // "-0" and ".0001".
    for (quint64 rest = magnitude % 10000, i = 4; i > 0; --i, rest /= 10)
        fraction[i] = char('0' + rest % 10);
    m_text.append(fraction, 5);
}

const QByteArray& ArrayText::text()
{
    if (!m_closed) {
        m_text.append('}');
        m_closed = true;
    }
    return m_text;
}

} // namespace wexo::db
