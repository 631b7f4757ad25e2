/*
 * Reads a COUNTIF-style criterion into an operator, an optional number, an optional text and an
 * optional compiled pattern, then tests cell values against these. A text criterion goes through
 * readText, which strips a leading operator, tries to read the rest as a number, and builds a
 * pattern only for "=" and "<>" when the rest does not read as one. Other criteria keep only a
 * number, and lookupValue keeps a text without reading it as a number. matches branches on the
 * cell's type and calls shownText only when it compares by text. Criterion patterns are anchored
 * to whole texts, while searchPattern's patterns are not.
 */
#include "Criterion.h"

#include "Calculator.h"
#include "DateText.h"
#include "NumberFormat.h"

#include <algorithm>
#include <cstring>

namespace wexo::sheet {

namespace {

// A text criterion that reads as a number: what the number recognition of
// typed entries takes, truth values, dates and times included.
std::optional<double> criterionNumber(const QString& text)
{
    // The text is trimmed first, so " true " reads as 1.
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0)
        return 1.0;
    if (trimmed.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0)
        return 0.0;
    if (const auto parsed = NumberFormat::parseShownText(trimmed))
        return parsed->toDouble();
    // A text that is neither a truth word nor a number is tried as a date or time; nullopt here
    // leaves the criterion non-numeric.
    return DateText::dayNumber(trimmed);
}

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A text with the wildcards * (any run), ? (any one character) and ~ (the
// next character as it is) as an expression, whose "any" takes line
// breaks too.
QString wildcardExpression(const QString& pattern)
{
    // (?s) lets "." match line breaks, so "*" also spans them.
    QString regex = QStringLiteral("(?s)");
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        // A "~" with nothing after it is taken as a literal "~" by the last branch.
        if (c == QLatin1Char('~') && i + 1 < pattern.size()) {
            // The pre-increment consumes the escaped character, so "~*" becomes a literal "*" and
            // is not read again as a wildcard.
            regex += QRegularExpression::escape(QString(pattern[++i]));
        } else if (c == QLatin1Char('*')) {
            regex += QLatin1String(".*");
        } else if (c == QLatin1Char('?')) {
            regex += QLatin1Char('.');
        } else {
            regex += QRegularExpression::escape(QString(c));
        }
    }
    return regex;
}

// The text as an expression, as the syntax reads it, when that is no plain
// text.
std::optional<QString> expressionOf(const QString& text, CriterionSyntax syntax)
{
    const auto holdsAny = [&](QLatin1String characters) {
        return std::any_of(text.begin(), text.end(),
                           [&](QChar c) { return characters.contains(c); });
    };
    // Under the Plain syntax no expression is ever built, so texts compare as they stand, ignoring
    // case.
    if (syntax == CriterionSyntax::Wildcards && holdsAny(QLatin1String("*?~")))
        return wildcardExpression(text);
    // A regular expression is passed on as written; one that does not compile is caught by isValid
    // in matchesText.
    if (syntax == CriterionSyntax::RegularExpressions && holdsAny(QLatin1String("\\^$.|?*+()[]{}")))
        return text;
    return std::nullopt;
}

// The text as a pattern matching whole texts, ignoring case.
std::optional<QRegularExpression> patternOf(const QString& text, CriterionSyntax syntax)
{
    const auto expression = expressionOf(text, syntax);
    if (!expression)
        return std::nullopt;
    // The anchored pattern must match the whole text: "a*" matches "abc" but not "xabc".
    return QRegularExpression(QRegularExpression::anchoredPattern(*expression),
                              QRegularExpression::CaseInsensitiveOption);
}

} // namespace

Criterion::Criterion(const CellValue& criterion, CriterionSyntax syntax)
{
    if (criterion.isText())
        readText(criterion.textValue(), syntax);
    else
        m_number = criterion.toNumber();
}

Criterion Criterion::lookupValue(const CellValue& value, CriterionSyntax syntax)
{
    Criterion lookup;
    if (value.isText()) {
        // The text is not read as a number, so "5" stays a text, and matches compares it with the
        // text that numbers show.
        lookup.m_text = value.textValue();
        lookup.m_pattern = patternOf(value.textValue(), syntax);
    } else {
        lookup.m_number = value.toNumber();
    }
    return lookup;
}

void Criterion::readText(const QString& criterion, CriterionSyntax syntax)
{
    // Each two-character operator comes before the one-character operator it starts with, so "<=5"
    // is not read as "<" followed by "=5".
    static const std::pair<const char*, Op> operators[] = {
        {"<=", Op::LessEqual}, {">=", Op::GreaterEqual}, {"<>", Op::NotEqual},
        {"<", Op::Less},       {">", Op::Greater},       {"=", Op::Equal}};
    QString text = criterion;
    for (const auto& [prefix, op] : operators) {
        if (text.startsWith(QLatin1String(prefix))) {
            m_op = op;
            m_opWritten = true;
            text = text.mid(qsizetype(std::strlen(prefix)));
            break;
        }
    }
    m_text = text;
    // For example, ">=10" has already left op GreaterEqual and text "10", which sets m_number to
    // 10. m_text is kept as well, so "=01" still compares with texts as written.
    m_number = criterionNumber(text);
    // No pattern is built when the text reads as a number, when it is empty, or for an ordering
    // operator, so ">a*" orders texts against the literal "a*".
    if (m_number || text.isEmpty() || (m_op != Op::Equal && m_op != Op::NotEqual))
        return;
    m_pattern = patternOf(text, syntax);
}

std::optional<QRegularExpression> Criterion::searchPattern(const QString& text,
                                                           CriterionSyntax syntax)
{
    const auto expression = expressionOf(text, syntax);
    if (!expression)
        return std::nullopt;
    // This pattern is unanchored and finds the text anywhere, as SEARCH needs.
    return QRegularExpression(*expression, QRegularExpression::CaseInsensitiveOption);
}

bool Criterion::matchesEmpty() const
{
    return matches(CellValue(), [] { return QString(); });
}

bool Criterion::matches(const CellValue& cell, const std::function<QString()>& shownText) const
{
    const bool equality = m_op == Op::Equal || m_op == Op::NotEqual;
    const bool negated = m_op == Op::NotEqual;
    // Texts compare with what numbers and errors show for "=" and "<>".
    const bool byText = equality && m_text && !m_number && !m_text->isEmpty();
    switch (cell.type()) {
    case CellValue::Type::Error:
        // "#N/A" matches the NA error through its shown text; any other criterion matches an error
        // only under "<>".
        return byText ? matchesText(shownText()) != negated : negated;
    case CellValue::Type::Empty:
        // "<>" alone asks for cells that hold something.
        if (negated)
            return !(m_text && m_text->isEmpty());
        return m_op == Op::Equal && !m_number && m_text->isEmpty();
    case CellValue::Type::Number:
    case CellValue::Type::Boolean: {
        const double x = cell.toNumber();
        if (m_number)
            return holds(Calculator::approxEqual(x, *m_number) ? 0 : x < *m_number ? -1 : 1);
        if (!equality)
            return false;
        if (!byText)
            return negated;
        // Truth values as the numbers they count as.
        return matchesText(cell.isNumber() ? shownText()
                                           : Calculator::toText(CellValue::number(x))) != negated;
    }
    case CellValue::Type::Text: {
        const QString& t = cell.textValue();
        if (!m_text)
            return false; // a number given as a number matches numbers only
        if (m_number)
            return equality && sameText(t, *m_text) != negated;
        if (equality && m_text->isEmpty())
            return negated || (!m_opWritten && t.isEmpty());
        if (equality)
            return matchesText(t) != negated;
        // Texts order without regard to case: "<b" matches "Apple" but not "Cat".
        return holds(t.compare(*m_text, Qt::CaseInsensitive));
    }
    }
    return false;
}

bool Criterion::holds(int comparison) const
{
    switch (m_op) {
    case Op::Equal:
        return comparison == 0;
    case Op::NotEqual:
        return comparison != 0;
    case Op::Less:
        return comparison < 0;
    case Op::Greater:
        return comparison > 0;
    case Op::LessEqual:
        return comparison <= 0;
    case Op::GreaterEqual:
        return comparison >= 0;
    }
    return false;
}

bool Criterion::matchesText(const QString& text) const
{
    // Without a pattern, the text and the criterion compare as whole texts, ignoring case.
    if (!m_pattern)
        return sameText(text, *m_text);
    // A pattern that failed to compile matches nothing.
    return m_pattern->isValid() && m_pattern->match(text).hasMatch();
}

} // namespace wexo::sheet
