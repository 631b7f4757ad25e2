#include "CellDirective.h"

#include "TemplateNumber.h"
#include "platform/base/RuntimeError.h"
#include "platform/sheet/Sheet.h"
#include "util/WexoUtilities.h"

namespace wexo::tmpl {

namespace {

const QString kPositionField = QStringLiteral("part 2 (the position)");

// A position part that is a number, rounded, else the fallback. A number
// no row (column) of the sheet has, 0 or below too, is refused.
int positionPart(const QString& part, int fallback, bool column, const QString& position)
{
    bool ok = false;
    const double value = part.trimmed().toDouble(&ok);
    if (!ok)
        return fallback;
    const int line = sheetLine(value, column, kPositionField, position);
    if (line < 1)
        refuseLine(column, kPositionField, position);
    return line;
}

} // namespace

// Without a double quote the tokenizer's rules come down to a plain split at
// every comma, which most directives are: their tokens are found between the
// commas when asked for, and only those a caller reads are copied.
CellDirective::CellDirective(const QString& callString) : m_callString(callString)
{
    m_plain = !callString.isEmpty();
    for (qsizetype i = 0; m_plain && i < callString.size(); ++i) {
        if (callString[i] == u',')
            m_commas.append(i);
        else if (callString[i] == u'"')
            m_plain = false;
    }
    if (!m_plain)
        m_tokens = WexoUtilities::GetAllTokens(callString, QStringLiteral(","));
}

bool CellDirective::isComplete(const QString& text)
{
    return text.startsWith(u'[') && text.endsWith(u']');
}

CellDirective CellDirective::fromText(const QString& text)
{
    return CellDirective(WexoUtilities::RemoveBrackets(text));
}

QString CellDirective::cellText(const sheet::Sheet& sheet, int row, int col)
{
    return sheet.shownTextHolding(row, col, u"[]");
}

QString CellDirective::token(int n) const
{
    if (!m_plain)
        return n >= 1 && n <= m_tokens.size() ? m_tokens.at(n - 1) : QString();
    if (n < 1 || n > m_commas.size() + 1)
        return QString();
    const qsizetype start = n == 1 ? 0 : m_commas[n - 2] + 1;
    const qsizetype end = n <= m_commas.size() ? m_commas[n - 1] : m_callString.size();
    return end > start ? m_callString.mid(start, end - start) : QString();
}

double CellDirective::number(int n) const
{
    return leadingNumber(token(n));
}

int CellDirective::line(int n, bool column) const
{
    return leadingLine(token(n), column, QStringLiteral("part %1").arg(n));
}

std::pair<int, int> CellDirective::target(int row, int col) const
{
    const QString position = token(2);
    if (position.trimmed().isEmpty())
        return {row, col};
    // Split at every point: the first part is the row, the second the
    // column; any further part plays no role.
    return {positionPart(position.section(u'.', 0, 0), row, false, position),
            positionPart(position.section(u'.', 1, 1), col, true, position)};
}

int CellDirective::wholePosition(bool column) const
{
    bool ok = false;
    const double value = token(2).trimmed().toDouble(&ok);
    if (!ok)
        throw RuntimeError(13,
                           QStringLiteral("Type mismatch: the position (part 2) \"%1\" of a row "
                                          "or column directive is not a number")
                               .arg(token(2)),
                           QStringLiteral("F1BookHandler"));
    return sheetLine(value, column, kPositionField, token(2));
}

} // namespace wexo::tmpl
