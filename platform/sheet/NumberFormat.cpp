#include "NumberFormat.h"

#include "FunctionArgs.h"
#include "NumberFormatFraction.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>

namespace wexo {

namespace {

using TokenKind = NumberFormat::TokenKind;
using Token = NumberFormat::Token;
using Section = NumberFormat::Section;

// The marks a fill ("*x") and a width ("_x") directive leave in a shown text
// before their character, until the text is spread: characters no text holds.
constexpr QChar FillMark(0xFDD0);
constexpr QChar WidthMark(0xFDD1);

// A marked text spread: a fill shows nothing, the first one giving the place
// and character of the fill; a width shows one blank.
NumberFormat::Spread spread(const QString& marked)
{
    NumberFormat::Spread out;
    if (!marked.contains(FillMark) && !marked.contains(WidthMark)) {
        out.text = marked;
        return out;
    }
    out.text.reserve(marked.size());
    for (qsizetype i = 0; i < marked.size(); ++i) {
        const QChar c = marked[i];
        if ((c != FillMark && c != WidthMark) || i + 1 == marked.size()) {
            out.text += c;
            continue;
        }
        const QChar directed = marked[++i];
        if (c == WidthMark) {
            out.widths.emplace_back(out.text.size(), directed);
            out.text += QLatin1Char(' ');
        } else if (out.fillAt < 0) {
            out.fillAt = out.text.size();
            out.fill = directed;
        }
    }
    return out;
}

// A non-negative number as decimal digits: value = 0.<digits> x 10^point.
// Numbers are taken at 15 significant digits, as spreadsheets show them, so
// 1.005 rounds to 1.01 on two decimals even though its binary value lies just
// below.
// The fifteen significant digits of a finite number other than zero,
// correctly rounded (as printf's "%.14e" gives them, without its cost),
// trailing zeros dropped: |value| = 0.<digits> x 10^point.
struct SignificantDigits
{
    char digits[15];
    int count = 0;
    int point = 0;

    explicit SignificantDigits(double value)
    {
        // "d.dddddddddddddde+x"
        char buffer[40];
        const char* end = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                        std::chars_format::scientific, 14)
                              .ptr;
        const char* e = std::find(static_cast<const char*>(buffer), end, 'e');
        for (const char* p = buffer; p != e; ++p) {
            if (*p != '.')
                digits[count++] = *p;
        }
        while (count > 0 && digits[count - 1] == '0')
            --count;
        int exponent = 0;
        std::from_chars(e + (e[1] == '+' ? 2 : 1), end, exponent);
        point = exponent + 1;
    }
};

struct Decimal
{
    QString digits;
    int point = 0;

    static Decimal fromDouble(double value)
    {
        Decimal d;
        if (value == 0 || !std::isfinite(value))
            return d;
        const SignificantDigits significant(value);
        d.digits = QString::fromLatin1(significant.digits, significant.count);
        d.point = significant.point;
        return d;
    }

    bool isZero() const { return digits.isEmpty(); }

    // Multiplies by a power of ten; zero stays zero (its point stays put,
    // or a percent would show zero as "00.00%").
    void scale(int powerOfTen)
    {
        if (!isZero())
            point += powerOfTen;
    }

    // Drops leading and trailing zero digits; they carry nothing.
    void trim()
    {
        qsizetype lead = 0;
        while (lead < digits.size() && digits[lead] == QLatin1Char('0'))
            ++lead;
        digits.remove(0, lead);
        point -= int(lead);
        while (!digits.isEmpty() && digits.back() == QLatin1Char('0'))
            digits.chop(1);
        if (digits.isEmpty())
            point = 0;
    }

    // Rounds half away from zero to the given number of decimals.
    void round(int decimals)
    {
        const int keep = point + decimals;
        if (keep >= digits.size())
            return;
        if (keep < 0) {
            *this = Decimal();
            return;
        }
        const bool up = digits[keep] >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && digits[i] == QLatin1Char('9'))
                digits[i--] = QLatin1Char('0');
            if (i >= 0) {
                digits[i] = QChar(digits[i].unicode() + 1);
            } else {
                digits.prepend(QLatin1Char('1'));
                ++point;
            }
        }
        trim();
    }

    // Integer digits without leading zeros ("" for a value below one).
    QString integerDigits() const
    {
        if (point <= 0)
            return QString();
        return digits.left(point).leftJustified(point, QLatin1Char('0'));
    }

    // The first `count` decimals, zero padded.
    QString fractionDigits(int count) const
    {
        QString out;
        for (int i = 0; i < count; ++i) {
            const int index = point + i;
            out += index >= 0 && index < digits.size() ? digits[index] : QLatin1Char('0');
        }
        return out;
    }
};

// The colours a format may name, as the reference spreadsheet draws them.
struct NamedColor
{
    const char* name;
    QRgb rgb;
};
constexpr NamedColor namedColors[] = {
    {"Black", 0x000000}, {"Blue", 0x0000ff},    {"Green", 0x00ff00}, {"Cyan", 0x00ffff},
    {"Red", 0xff0000},   {"Magenta", 0xff00ff}, {"Brown", 0x808000}, {"Grey", 0x808080},
    {"Gray", 0x808080},  {"Yellow", 0xffff00},  {"White", 0xffffff}};

bool isDateLetter(QChar c)
{
    switch (c.toLower().unicode()) {
    case 'y':
    case 'm':
    case 'd':
    case 'h':
    case 's':
        return true;
    default:
        return false;
    }
}

class CodeReader
{
public:
    explicit CodeReader(const QString& code) : m_code(code) {}

    std::vector<Section> read()
    {
        std::vector<Section> sections(1);
        while (m_pos < m_code.size()) {
            const QChar c = m_code[m_pos];
            if (c == QLatin1Char(';')) {
                ++m_pos;
                sections.emplace_back();
                continue;
            }
            readToken(sections.back());
        }
        for (Section& section : sections)
            analyse(section);
        return sections;
    }

private:
    void literal(Section& section, const QString& text)
    {
        if (!section.tokens.empty() && section.tokens.back().kind == TokenKind::Literal)
            section.tokens.back().text += text;
        else
            section.tokens.push_back({TokenKind::Literal, text, QChar()});
    }

    void readToken(Section& section)
    {
        const QChar c = m_code[m_pos++];
        const QChar next = m_pos < m_code.size() ? m_code[m_pos] : QChar();
        switch (c.unicode()) {
        case '"': {
            const qsizetype end = m_code.indexOf(QLatin1Char('"'), m_pos);
            const qsizetype stop = end < 0 ? m_code.size() : end;
            literal(section, m_code.mid(m_pos, stop - m_pos));
            m_pos = stop + 1;
            return;
        }
        case '\\':
            if (m_pos < m_code.size())
                literal(section, QString(m_code[m_pos++]));
            return;
        case '_':
        case '*':
            // Room the width of the next character, or that character
            // repeated to the cell's width: marked for the cell to spread.
            if (m_pos < m_code.size())
                literal(section,
                        QString(c == QLatin1Char('_') ? WidthMark : FillMark) + m_code[m_pos++]);
            return;
        case '[':
            readBracket(section);
            return;
        case '0':
        case '#':
        case '?':
            section.tokens.push_back({TokenKind::Digit, QString(), c});
            return;
        case '.':
            section.tokens.push_back({TokenKind::Point, QString(), QChar()});
            return;
        case '/':
            if (!section.tokens.empty() && section.tokens.back().kind == TokenKind::Digit) {
                readSlash(section);
                return;
            }
            break;
        case ',':
            section.tokens.push_back({TokenKind::Comma, QString(), QChar()});
            return;
        case '%':
            section.tokens.push_back({TokenKind::Percent, QString(), QChar()});
            return;
        case '@':
            section.tokens.push_back({TokenKind::Text, QString(), QChar()});
            return;
        default:
            break;
        }
        if ((c == QLatin1Char('E') || c == QLatin1Char('e')) &&
            (next == QLatin1Char('+') || next == QLatin1Char('-'))) {
            section.tokens.push_back({TokenKind::Exponent, QString(), next});
            ++m_pos;
            return;
        }
        if (m_code.mid(m_pos - 1, 7).compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
            section.tokens.push_back({TokenKind::General, QString(), QChar()});
            m_pos += 6;
            return;
        }
        for (const QString& marker : {QStringLiteral("AM/PM"), QStringLiteral("A/P")}) {
            if (m_code.mid(m_pos - 1, marker.size()).compare(marker, Qt::CaseInsensitive) == 0) {
                section.tokens.push_back({TokenKind::Date, marker, QChar()});
                m_pos += marker.size() - 1;
                return;
            }
        }
        // The week of the year ("ww") and the quarter ("q" Q1, "qq" 1st quarter).
        const QChar lower = c.toLower();
        if ((lower == QLatin1Char('w') && next.toLower() == QLatin1Char('w')) ||
            lower == QLatin1Char('q')) {
            QString run(lower);
            while (m_pos < m_code.size() && m_code[m_pos].toLower() == lower && run.size() < 2)
                run += m_code[m_pos++].toLower();
            section.tokens.push_back({TokenKind::Date, run, QChar()});
            return;
        }
        if (isDateLetter(c)) {
            QString run(c.toLower());
            while (m_pos < m_code.size() && m_code[m_pos].toLower() == run[0])
                run += m_code[m_pos++].toLower();
            section.tokens.push_back({TokenKind::Date, run, QChar()});
            return;
        }
        literal(section, QString(c));
    }

    // The slash of a fraction after its numerator's placeholders; a
    // denominator written in digits ("?/8") is kept with it.
    void readSlash(Section& section)
    {
        Token slash{TokenKind::Slash, QString(), QChar()};
        while (m_pos < m_code.size() && m_code[m_pos].isDigit() &&
               (!slash.text.isEmpty() || m_code[m_pos] != QLatin1Char('0')))
            slash.text += m_code[m_pos++];
        section.tokens.push_back(slash);
    }

    void readBracket(Section& section)
    {
        const qsizetype end = m_code.indexOf(QLatin1Char(']'), m_pos);
        const qsizetype stop = end < 0 ? m_code.size() : end;
        const QString inner = m_code.mid(m_pos, stop - m_pos);
        m_pos = stop + 1;
        static const QRegularExpression condition(
            QStringLiteral("^\\s*(<=|>=|<>|<|>|=)\\s*([-+]?[0-9.]+(?:[eE][-+]?\\d+)?)\\s*$"));
        static const QRegularExpression elapsed(QStringLiteral("^(h+|m+|s+)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (const auto match = condition.match(inner); match.hasMatch()) {
            section.conditionOperator = match.captured(1);
            section.conditionValue = match.captured(2).toDouble();
        } else if (elapsed.match(inner).hasMatch()) {
            section.tokens.push_back(
                {TokenKind::Date, QLatin1Char('[') + inner.toLower() + QLatin1Char(']'), QChar()});
        } else if (inner.startsWith(QLatin1Char('$'))) {
            // [$symbol-locale]: the symbol shows, the locale does not.
            literal(section, inner.mid(1).section(QLatin1Char('-'), 0, 0));
        } else if (const std::optional<QColor> color = namedColor(inner)) {
            section.color = color;
        }
        // Anything else unknown shows nothing.
    }

    static std::optional<QColor> namedColor(const QString& name)
    {
        for (const NamedColor& color : namedColors) {
            if (name.compare(QLatin1String(color.name), Qt::CaseInsensitive) == 0)
                return QColor(color.rgb);
        }
        return std::nullopt;
    }

    // Sorts the commas into thousands grouping and scaling, counts decimals.
    static void analyse(Section& section)
    {
        bool afterPoint = false;
        bool seenDigit = false;
        std::vector<Token> kept;
        for (std::size_t i = 0; i < section.tokens.size(); ++i) {
            const Token& token = section.tokens[i];
            switch (token.kind) {
            case TokenKind::Digit:
                seenDigit = true;
                if (afterPoint && !section.hasExponent)
                    ++section.decimals;
                break;
            case TokenKind::Point:
                if (afterPoint || section.hasExponent) {
                    kept.push_back({TokenKind::Literal, QStringLiteral("."), QChar()});
                    continue;
                }
                afterPoint = true;
                break;
            case TokenKind::Comma: {
                const bool digitFollows =
                    i + 1 < section.tokens.size() && section.tokens[i + 1].kind == TokenKind::Digit;
                if (seenDigit && !afterPoint && digitFollows)
                    section.thousands = true;
                else if (seenDigit && !section.hasExponent)
                    ++section.scaling;
                else
                    kept.push_back({TokenKind::Literal, QStringLiteral(","), QChar()});
                continue;
            }
            case TokenKind::Percent:
                ++section.percent;
                break;
            case TokenKind::Text:
                section.hasText = true;
                break;
            case TokenKind::Exponent:
                section.hasExponent = true;
                break;
            case TokenKind::General:
                section.hasGeneral = true;
                break;
            case TokenKind::Date:
                section.hasDate = true;
                break;
            case TokenKind::Slash:
                section.hasFraction = true;
                break;
            case TokenKind::Literal:
                break;
            }
            kept.push_back(token);
        }
        // Scaling commas only count when no decimals follow them.
        section.tokens = std::move(kept);
        if (section.hasDate)
            markMinutes(section);
    }

    // "m" after an hour or before a second means minutes, not months.
    static void markMinutes(Section& section)
    {
        auto isDate = [](const Token& t) { return t.kind == TokenKind::Date; };
        for (std::size_t i = 0; i < section.tokens.size(); ++i) {
            Token& token = section.tokens[i];
            if (!isDate(token) || !token.text.startsWith(QLatin1Char('m')) || token.text.size() > 2)
                continue;
            bool minute = false;
            for (std::size_t j = i; j-- > 0;) {
                if (isDate(section.tokens[j])) {
                    minute = section.tokens[j].text.contains(QLatin1Char('h'));
                    break;
                }
            }
            for (std::size_t j = i + 1; !minute && j < section.tokens.size(); ++j) {
                if (isDate(section.tokens[j])) {
                    minute = section.tokens[j].text.startsWith(QLatin1Char('s'));
                    break;
                }
            }
            if (minute)
                token.text = token.text.size() == 1 ? QStringLiteral("n") : QStringLiteral("nn");
        }
    }

    const QString& m_code;
    qsizetype m_pos = 0;
};

// What the section multiplies a number by, as a power of ten: a percent
// sign (one or several) by 100, each scaling comma divides by 1000.
int powerOfTen(const Section& section)
{
    return (section.percent > 0 ? 2 : 0) - 3 * section.scaling;
}

// Places the integer digits into the placeholders from the right; the
// leftmost placeholder takes whatever is left over. Grouping commas follow
// every third digit counted from the right.
QString renderInteger(const std::vector<const Token*>& places, const QString& digits,
                      bool thousands)
{
    int placeholders = 0;
    for (const Token* slot : places)
        placeholders += slot->kind == TokenKind::Digit ? 1 : 0;
    QString out;
    int position = 0; // digits produced so far, from the right
    int seen = 0;
    auto put = [&](QChar digit) {
        if (thousands && position > 0 && position % 3 == 0)
            out.prepend(QLatin1Char(','));
        out.prepend(digit);
        ++position;
    };
    if (placeholders == 0) {
        // A format that starts at its point (".00") still shows the
        // integer digits a number has.
        for (qsizetype i = digits.size(); i-- > 0;)
            put(digits[i]);
        return out;
    }
    for (auto it = places.rbegin(); it != places.rend(); ++it) {
        const Token& slot = **it;
        if (slot.kind != TokenKind::Digit) {
            out.prepend(slot.text);
            continue;
        }
        ++seen;
        const int available = int(digits.size()) - position;
        if (seen == placeholders && available > 0) {
            for (int i = available - 1; i >= 0; --i)
                put(digits[i]);
        } else if (available > 0) {
            put(digits[available - 1]);
        } else if (slot.placeholder == QLatin1Char('0')) {
            put(QLatin1Char('0'));
        } else if (slot.placeholder == QLatin1Char('?')) {
            out.prepend(QLatin1Char(' '));
        }
    }
    return out;
}

// Decimals into the placeholders after the point: '#' drops trailing zeros,
// '?' shows them as blanks.
QString renderFraction(const std::vector<const Token*>& places, const QString& fraction)
{
    qsizetype significant = fraction.size();
    while (significant > 0 && fraction[significant - 1] == QLatin1Char('0'))
        --significant;
    QString out;
    int index = 0;
    for (const Token* slot : places) {
        if (slot->kind != TokenKind::Digit) {
            out += slot->text;
            continue;
        }
        if (index < significant || slot->placeholder == QLatin1Char('0'))
            out += fraction[index];
        else if (slot->placeholder == QLatin1Char('?'))
            out += QLatin1Char(' ');
        ++index;
    }
    return out;
}

// The digits of a whole number (no sign), "" for zero.
QString wholeDigits(double value)
{
    return Decimal::fromDouble(value).integerDigits();
}

// A denominator's digits from the left; a '?' left over shows a blank, a
// '0' a zero.
QString renderDenominator(const std::vector<const Token*>& places, const QString& digits)
{
    QString out = digits;
    for (std::size_t i = std::size_t(digits.size()); i < places.size(); ++i) {
        if (places[i]->placeholder == QLatin1Char('?'))
            out += QLatin1Char(' ');
        else if (places[i]->placeholder == QLatin1Char('0'))
            out += QLatin1Char('0');
    }
    return out;
}

// Where the parts of a fraction section lie among its tokens: the whole
// part's placeholders (none for "?/?"), the numerator's before the slash,
// the denominator's after it.
struct FractionLayout
{
    std::size_t wholeFirst = 0, wholeEnd = 0;
    std::size_t numeratorFirst = 0, slash = 0, denominatorEnd = 0;

    explicit FractionLayout(const std::vector<Token>& tokens)
    {
        while (tokens[slash].kind != TokenKind::Slash)
            ++slash;
        numeratorFirst = slash;
        while (numeratorFirst > 0 && tokens[numeratorFirst - 1].kind == TokenKind::Digit)
            --numeratorFirst;
        denominatorEnd = slash + 1;
        while (denominatorEnd < tokens.size() && tokens[denominatorEnd].kind == TokenKind::Digit)
            ++denominatorEnd;
        wholeFirst = wholeEnd = numeratorFirst;
        for (std::size_t i = 0; i < numeratorFirst; ++i) {
            if (tokens[i].kind == TokenKind::Digit) {
                wholeFirst = std::min(wholeFirst, i);
                wholeEnd = i + 1;
            }
        }
    }
    bool withWhole() const { return wholeFirst < numeratorFirst; }
};

NumberFormatFraction fractionOf(const Section& section, const FractionLayout& layout, double value)
{
    const QString& fixed = section.tokens[layout.slash].text;
    return NumberFormatFraction::of(value, int(layout.denominatorEnd - layout.slash - 1),
                                    fixed.isEmpty() ? 0 : fixed.toDouble(), layout.withWhole());
}

// What a token that places no digits shows.
QString plainToken(const Token& token)
{
    switch (token.kind) {
    case TokenKind::Literal:
        return token.text;
    case TokenKind::Percent:
        return QStringLiteral("%");
    case TokenKind::Point:
        return QStringLiteral(".");
    default:
        return QString();
    }
}

// "# ?/?": the whole part in the placeholders before the numerator's, the
// nearest fraction in the numerator's and the denominator's. A fraction of
// nothing leaves blanks where it would stand, after a whole part that then
// shows at least "0".
QString fractionSection(const Section& section, double value)
{
    const std::vector<Token>& tokens = section.tokens;
    const FractionLayout layout(tokens);
    const NumberFormatFraction parts = fractionOf(section, layout, value);
    const auto places = [&](std::size_t from, std::size_t to) {
        std::vector<const Token*> out;
        for (std::size_t i = from; i < to; ++i)
            out.push_back(&tokens[i]);
        return out;
    };
    const auto plain = [&](std::size_t from, std::size_t to) {
        QString out;
        for (std::size_t i = from; i < to; ++i)
            out += plainToken(tokens[i]);
        return out;
    };
    const bool vanishes = layout.withWhole() && parts.numerator == 0;
    QString out = plain(0, layout.wholeFirst);
    if (layout.withWhole()) {
        const QString whole = renderInteger(places(layout.wholeFirst, layout.wholeEnd),
                                            wholeDigits(parts.whole), section.thousands);
        out += vanishes && parts.whole == 0 ? QStringLiteral("0") : whole;
    }
    const QString& fixed = tokens[layout.slash].text;
    QString fraction =
        plain(layout.wholeEnd, layout.numeratorFirst) +
        renderInteger(places(layout.numeratorFirst, layout.slash),
                      parts.numerator == 0 ? QStringLiteral("0") : wholeDigits(parts.numerator),
                      false) +
        QLatin1Char('/') +
        (fixed.isEmpty() ? renderDenominator(places(layout.slash + 1, layout.denominatorEnd),
                                             wholeDigits(parts.denominator))
                         : fixed);
    // A fixed denominator leaves no blanks behind ("3   " in "# ?/4").
    if (vanishes)
        fraction = QString(fraction.size() - fixed.size(), QLatin1Char(' '));
    return out + fraction + plain(layout.denominatorEnd, tokens.size());
}

// The power of ten an exponent shows: one that leaves as many integer
// digits as the format has places before its point; with "#" among several
// places ("##0.0E+0") a multiple of their number, which leaves one to that
// many digits. The number is scaled and rounded to the section's decimals.
int exponentShift(const Section& section, Decimal& number, int integerPlaces, bool interval)
{
    if (number.isZero())
        return 0;
    int shift = number.point - integerPlaces;
    if (interval) {
        const int below = number.point - 1;
        shift =
            (below >= 0 ? below / integerPlaces : -((-below + integerPlaces - 1) / integerPlaces)) *
            integerPlaces;
    }
    number.point -= shift;
    const int limit = interval ? integerPlaces : number.point;
    number.round(section.decimals);
    if (number.point > limit) {
        const int step = interval ? integerPlaces : 1;
        shift += step;
        number.point -= step;
        number.round(section.decimals);
    }
    return shift;
}

QString numberSection(const Section& section, double value)
{
    if (section.hasFraction)
        return fractionSection(section, value);
    // Split the section into what comes before the first placeholder, the
    // integer places, the fraction places, the exponent places and the rest.
    std::vector<const Token*> integerSlots;
    std::vector<const Token*> fractionSlots;
    std::vector<const Token*> exponentSlots;
    const Token* exponent = nullptr;
    bool hasPoint = false;
    std::size_t first = section.tokens.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < section.tokens.size(); ++i) {
        if (section.tokens[i].kind == TokenKind::Digit) {
            first = std::min(first, i);
            last = i;
        }
    }
    // A format may start at its point (".00", ".0%").
    for (std::size_t i = 0; i < first; ++i) {
        if (section.tokens[i].kind == TokenKind::Point) {
            first = i;
            break;
        }
    }
    // A point after the last placeholder ("0.") still shows.
    for (std::size_t i = last + 1; first < section.tokens.size() && i < section.tokens.size();
         ++i) {
        if (section.tokens[i].kind == TokenKind::Point) {
            last = i;
            break;
        }
    }
    for (std::size_t i = first; i < section.tokens.size() && i <= last; ++i) {
        const Token& token = section.tokens[i];
        if (token.kind == TokenKind::Exponent)
            exponent = &token;
        else if (token.kind == TokenKind::Point)
            hasPoint = true;
        else if (exponent)
            exponentSlots.push_back(&token);
        else if (hasPoint)
            fractionSlots.push_back(&token);
        else if (token.kind == TokenKind::Digit || token.kind == TokenKind::Literal)
            integerSlots.push_back(&token);
    }

    Decimal number = Decimal::fromDouble(value);
    number.scale(powerOfTen(section));
    QString exponentText;
    if (exponent) {
        int integerPlaces = 0;
        bool hash = false;
        for (const Token* slot : integerSlots) {
            integerPlaces += slot->kind == TokenKind::Digit ? 1 : 0;
            hash = hash || slot->placeholder == QLatin1Char('#');
        }
        const int shift =
            exponentShift(section, number, std::max(integerPlaces, 1), hash && integerPlaces > 1);
        int minimum = 0;
        for (const Token* slot : exponentSlots)
            minimum += slot->kind == TokenKind::Digit ? 1 : 0;
        exponentText = QStringLiteral("E");
        if (shift < 0)
            exponentText += QLatin1Char('-');
        else if (exponent->placeholder == QLatin1Char('+'))
            exponentText += QLatin1Char('+');
        exponentText += QString::number(std::abs(shift)).rightJustified(minimum, QLatin1Char('0'));
    } else {
        number.round(section.decimals);
    }

    QString out;
    bool placed = false;
    for (std::size_t i = 0; i < section.tokens.size(); ++i) {
        const Token& token = section.tokens[i];
        if (i >= first && i <= last) {
            if (!placed) {
                out += renderInteger(integerSlots, number.integerDigits(), section.thousands);
                // A point with no decimals shown after it is left out.
                const QString fraction =
                    renderFraction(fractionSlots, number.fractionDigits(section.decimals));
                if (hasPoint && !fraction.isEmpty())
                    out += QLatin1Char('.') + fraction;
                out += exponentText;
                placed = true;
            }
            continue;
        }
        if (token.kind == TokenKind::Literal)
            out += token.text;
        else if (token.kind == TokenKind::Percent)
            out += QLatin1Char('%');
        else if (token.kind == TokenKind::Point && first == section.tokens.size())
            out += QLatin1Char('.');
        else if (token.kind == TokenKind::General)
            out += NumberFormat::shownGeneral(value);
    }
    return out;
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

// Day numbers a date can show: 1 January of the year 1 to 1 January 32768
// (the day after the last a date function yields), as the reference
// spreadsheet shows them; a later moment shows "#FMT" there.
constexpr double FirstDay = -693593;
constexpr double LastDay = 11274307;

// A date section's moment, taken apart as the reference spreadsheet does:
// with a date part, the time rounds to the seconds shown and may carry into
// the next day; a clock time alone is the time of day of the number to the
// nanosecond, its seconds cut to those shown (so 23:59:59.9 stays before
// midnight, and a negative number counts back from midnight); an elapsed time ("[h]") rounds to the
// seconds shown and keeps its sign. The decimals of a second a format shows at most, as the
// reference spreadsheet shows them, and those of them a double holds: the rest are zeros.
constexpr int MaxSecondDecimals = 20;
constexpr int HeldSecondDecimals = 15;

struct Moment
{
    QDate date;
    qint64 seconds = 0;  // of the day, or of the whole time for an elapsed one
    double fraction = 0; // of the second
    bool negative = false;

    Moment(const Section& section, double serial)
    {
        int decimals = 0;
        bool withDate = false;
        bool elapsed = false;
        for (const Token& token : section.tokens) {
            decimals += token.kind == TokenKind::Digit ? 1 : 0;
            if (token.kind != TokenKind::Date)
                continue;
            elapsed = elapsed || token.text.startsWith(QLatin1Char('['));
            withDate = withDate || QStringView(u"ymdqw").contains(token.text[0]);
        }
        const double scale = std::pow(10.0, std::min(decimals, HeldSecondDecimals));
        double day = std::floor(serial);
        double time = 0;
        if (elapsed && !withDate) {
            negative = serial < 0;
            time = std::round(std::fabs(serial) * 86400 * scale) / scale;
            day = 0;
        } else if (withDate) {
            time = std::round((serial - day) * 86400 * scale) / scale;
            if (time >= 86400) {
                day += 1;
                time = 0;
            }
        } else {
            time = std::min(std::round((serial - day) * 864e11) / 1e9, 86400 - 1e-9);
        }
        seconds = qint64(std::floor(time));
        fraction = time - double(seconds);
        negative = negative && time > 0;
        date = QDate(1899, 12, 30).addDays(qint64(day));
    }

    // The second's fraction in so many digits (at most MaxSecondDecimals),
    // never rounded up to a whole.
    QString fractionDigits(int count) const
    {
        count = std::min(count, MaxSecondDecimals);
        const int held = std::min(count, HeldSecondDecimals);
        const double scale = std::pow(10.0, held);
        const double shown = std::min(std::round(fraction * scale), scale - 1);
        return QString::number(qint64(shown)).rightJustified(held, QLatin1Char('0')) +
               QString(count - held, QLatin1Char('0'));
    }
};

QString quarter(const QString& code, const QDate& date)
{
    const int q = (date.month() + 2) / 3;
    if (code.size() == 1)
        return QStringLiteral("Q%1").arg(q);
    static const char* const ordinals[] = {"1st", "2nd", "3rd", "4th"};
    return QLatin1String(ordinals[q - 1]) + QStringLiteral(" quarter");
}

QString datePart(const QString& code, const Moment& moment, bool twelveHour)
{
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    static const char* const days[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                       "Friday", "Saturday", "Sunday"};
    const QDate& date = moment.date;
    const QChar kind = code[0];
    const int length = int(code.size());
    const int hour = int((moment.seconds / 3600) % 24);
    const int minute = int((moment.seconds / 60) % 60);
    const int second = int(moment.seconds % 60);
    if (code.compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0)
        return hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    // "A/P" and "a/p" alike show "a" or "p", as the reference spreadsheet
    // shows them.
    if (code.compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0)
        return hour < 12 ? QStringLiteral("a") : QStringLiteral("p");
    if (kind == QLatin1Char('['))
        return QString::number(moment.seconds / (code[1] == QLatin1Char('h')   ? 3600
                                                 : code[1] == QLatin1Char('m') ? 60
                                                                               : 1))
            .rightJustified(length - 2, QLatin1Char('0'));
    const QString month = QString::fromLatin1(months[date.month() - 1]);
    const QString day = QString::fromLatin1(days[date.dayOfWeek() - 1]);
    switch (kind.unicode()) {
    case 'y':
        return length <= 2 ? twoDigits(date.year() % 100) : QString::number(date.year());
    case 'm':
        if (length == 1)
            return QString::number(date.month());
        if (length == 2)
            return twoDigits(date.month());
        return length == 3 ? month.left(3) : length == 4 ? month : month.left(1);
    case 'd':
        if (length == 1)
            return QString::number(date.day());
        if (length == 2)
            return twoDigits(date.day());
        return length == 3 ? day.left(3) : day;
    case 'q':
        return quarter(code, date);
    case 'w': {
        // Weeks start on Sunday; the week holding 1 January is the first.
        const int janFirst = QDate(date.year(), 1, 1).dayOfWeek() % 7;
        return QString::number((date.dayOfYear() - 1 + janFirst) / 7 + 1);
    }
    case 'h': {
        const int shown = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
        return length == 1 ? QString::number(shown) : twoDigits(shown);
    }
    case 'n':
        return length == 1 ? QString::number(minute) : twoDigits(minute);
    case 's':
        return length == 1 ? QString::number(second) : twoDigits(second);
    default:
        return QString();
    }
}

QString dateSection(const Section& section, double serial)
{
    bool elapsed = false;
    bool twelveHour = false;
    for (const Token& token : section.tokens) {
        if (token.kind != TokenKind::Date)
            continue;
        elapsed = elapsed || token.text.startsWith(QLatin1Char('['));
        twelveHour = twelveHour || token.text.contains(QLatin1Char('/'));
    }
    if (!elapsed && serial > LastDay)
        return QStringLiteral("#FMT");
    const bool inRange =
        elapsed ? std::fabs(serial) <= LastDay : serial >= FirstDay && serial <= LastDay;
    if (!inRange)
        return QStringLiteral("###");
    const Moment moment(section, serial);
    QString out = moment.negative ? QStringLiteral("-") : QString();
    const std::vector<Token>& tokens = section.tokens;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.kind == TokenKind::Date) {
            out += datePart(token.text, moment, twelveHour);
        } else if (token.kind == TokenKind::Point) {
            // Placeholders after a point show the second's fraction.
            int places = 0;
            while (i + 1 < tokens.size() && tokens[i + 1].kind == TokenKind::Digit) {
                ++places;
                ++i;
            }
            out += QLatin1Char('.') + (places > 0 ? moment.fractionDigits(places) : QString());
        } else {
            out += plainToken(token);
        }
    }
    return out;
}

// A number that shows as zero shows no minus.
bool roundsToZero(const Section& section, double value)
{
    if (section.hasGeneral || section.hasExponent)
        return value == 0;
    if (section.hasFraction) {
        const NumberFormatFraction parts =
            fractionOf(section, FractionLayout(section.tokens), std::fabs(value));
        return parts.whole == 0 && parts.numerator == 0;
    }
    Decimal number = Decimal::fromDouble(value);
    number.scale(powerOfTen(section));
    number.round(section.decimals);
    return number.isZero();
}

// A rounded decimal as its digits: the integer ones ("0" for none), then
// the decimals it holds after a point.
QString plainDigits(const Decimal& number)
{
    const QString whole = number.integerDigits();
    const int decimals = std::max(0, int(number.digits.size()) - number.point);
    QString out = whole.isEmpty() ? QStringLiteral("0") : whole;
    if (decimals > 0)
        out += QLatin1Char('.') + number.fractionDigits(decimals);
    return out;
}

// A number with an exponent of at least two digits and at most the given
// decimals, trailing zeros dropped ("1.235E+12", "1E-05").
QString scientific(double value, int decimals)
{
    Decimal mantissa = Decimal::fromDouble(value);
    int exponent = mantissa.point - 1;
    mantissa.point = 1;
    mantissa.round(decimals);
    if (mantissa.point > 1) { // rounded up to ten
        mantissa.point = 1;
        ++exponent;
    }
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    return sign + plainDigits(mantissa) +
           (exponent < 0 ? QLatin1String("E-") : QLatin1String("E+")) +
           QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
}

// scientific() in the given count of characters: one digit, a point, the
// exponent's sign and two digits (three past 1E+99) take six or seven, a
// minus one more; what is left are decimals, at most 14.
QString scientificWithin(double value, int characters)
{
    const int taken =
        (std::fabs(std::log10(std::fabs(value))) >= 100 ? 7 : 6) + (value < 0 ? 1 : 0);
    const int decimals = std::max(0, characters - taken);
    return scientific(value, std::min(decimals, 14));
}

QString renderSection(const Section& section, double value)
{
    if (section.hasDate)
        return dateSection(section, value);
    return numberSection(section, value);
}

} // namespace

bool NumberFormat::Section::matches(double value) const
{
    const QString& op = conditionOperator;
    if (op == QLatin1String("<"))
        return value < conditionValue;
    if (op == QLatin1String("<="))
        return value <= conditionValue;
    if (op == QLatin1String(">"))
        return value > conditionValue;
    if (op == QLatin1String(">="))
        return value >= conditionValue;
    if (op == QLatin1String("="))
        return value == conditionValue;
    if (op == QLatin1String("<>"))
        return value != conditionValue;
    return true;
}

bool NumberFormat::Section::admitsOnlyNegatives() const
{
    const QString& op = conditionOperator;
    if (op == QLatin1String("<"))
        return conditionValue <= 0;
    return (op == QLatin1String("<=") || op == QLatin1String("=")) && conditionValue < 0;
}

namespace {

// Whether every number from zero up is taken by one of the sections before
// a section without a condition, which then shows negative numbers only
// ("[>0]0.0;[=0]\"zero\";\"neg \"0.0"). Numbers a section takes or leaves
// change only at its limit, so those beside each limit, zero and the
// largest number tell it.
bool reachesNoneButNegatives(std::span<const NumberFormat::Section* const> before)
{
    std::vector<double> probes{0, std::numeric_limits<double>::max()};
    for (const NumberFormat::Section* section : before) {
        const double limit = section->conditionValue;
        for (const double probe :
             {std::nextafter(limit, -std::numeric_limits<double>::infinity()), limit,
              std::nextafter(limit, std::numeric_limits<double>::infinity())}) {
            if (probe >= 0 && std::isfinite(probe))
                probes.push_back(probe);
        }
    }
    return std::all_of(probes.begin(), probes.end(), [&](double probe) {
        return std::any_of(before.begin(), before.end(),
                           [&](const NumberFormat::Section* s) { return s->matches(probe); });
    });
}

} // namespace

NumberFormat::NumberFormat() : NumberFormat(QStringLiteral("General")) {}

NumberFormat::NumberFormat(const QString& code) : m_code(code)
{
    m_sections = CodeReader(code.isEmpty() ? QStringLiteral("General") : code).read();
    for (const Section& section : m_sections) {
        for (const Token& token : section.tokens) {
            if (token.kind == TokenKind::Literal)
                m_literals += spread(token.text).text;
            else if (token.kind == TokenKind::Slash)
                m_literals += QLatin1Char('/');
        }
    }
    for (char16_t c = 0; c < m_shownAscii.size(); ++c) {
        const QChar ch(c);
        m_shownAscii[c] = ch.isLetterOrNumber() || ch.isSpace() ||
                          QStringView(u"+-.,%#!").contains(ch) || m_literals.contains(ch);
    }
}

bool NumberFormat::isGeneral() const
{
    const Section& first = m_sections.front();
    return m_sections.size() == 1 && first.tokens.size() == 1 && first.hasGeneral;
}

bool NumberFormat::isDateTime() const
{
    return m_sections.front().hasDate;
}

namespace {

// The date code of CELL("format") for a format that shows a date or time:
// D1 to D9 for the date and time formats the reference spreadsheet has
// built in (in the US), which it tells apart by their codes, a text in
// quotes read as the characters it shows ("m"/"d"/"yy" as an .ods book
// writes it is m/d/yy) and an escaped one as written (mmmm\ d", "yyyy as an
// .xlsx book writes it is no built-in format); "G" for any other.
QString dateCellCode(const QString& code)
{
    static const QHash<QString, QString> builtIn{
        {QStringLiteral("M/D/YY"), QStringLiteral("D1")},
        {QStringLiteral("MM/DD/YY"), QStringLiteral("D1")},
        {QStringLiteral("MM/DD/YYYY"), QStringLiteral("D1")},
        {QStringLiteral("MMM D, YY"), QStringLiteral("D1")},
        {QStringLiteral("MMM D, YYYY"), QStringLiteral("D1")},
        {QStringLiteral("MMMM D, YYYY"), QStringLiteral("D1")},
        {QStringLiteral("D. MMM. YYYY"), QStringLiteral("D1")},
        {QStringLiteral("D. MMMM YYYY"), QStringLiteral("D1")},
        {QStringLiteral("MM/YY"), QStringLiteral("D3")},
        {QStringLiteral("MM/DD/YY HH:MM"), QStringLiteral("D4")},
        {QStringLiteral("MM/DD/YYYY HH:MM:SS"), QStringLiteral("D4")},
        {QStringLiteral("MM-DD"), QStringLiteral("D5")},
        {QStringLiteral("HH:MM:SS AM/PM"), QStringLiteral("D6")},
        {QStringLiteral("HH:MM AM/PM"), QStringLiteral("D7")},
        {QStringLiteral("HH:MM:SS"), QStringLiteral("D8")},
        {QStringLiteral("HH:MM"), QStringLiteral("D9")},
    };
    QString written = code.toUpper();
    written.remove(QLatin1Char('"'));
    return builtIn.value(written, QStringLiteral("G"));
}

bool showsCurrency(const NumberFormat::Section& section)
{
    return std::any_of(section.tokens.begin(), section.tokens.end(), [](const auto& token) {
        return token.kind == NumberFormat::TokenKind::Literal &&
               std::any_of(token.text.begin(), token.text.end(),
                           [](QChar c) { return c.category() == QChar::Symbol_Currency; });
    });
}

// Whether the section shows a number in parentheses: its text before the
// first digit begins with "(" and its text after the last ends with ")".
bool inParentheses(const NumberFormat::Section& section)
{
    const auto& tokens = section.tokens;
    const auto literal = [](const NumberFormat::Token& token) {
        return token.kind == NumberFormat::TokenKind::Literal;
    };
    return !tokens.empty() && literal(tokens.front()) &&
           tokens.front().text.startsWith(QLatin1Char('(')) && literal(tokens.back()) &&
           tokens.back().text.endsWith(QLatin1Char(')'));
}

} // namespace

QString NumberFormat::cellFormatCode() const
{
    const Section& first = m_sections.front();
    QString code;
    if (first.hasDate)
        code = dateCellCode(m_code);
    else if (first.hasText)
        code = QStringLiteral("G");
    else {
        code = first.hasExponent      ? QStringLiteral("S")
               : first.percent > 0    ? QStringLiteral("P")
               : showsCurrency(first) ? QStringLiteral("C")
               : first.thousands      ? QStringLiteral(",")
                                      : QStringLiteral("F");
        code += QString::number(first.decimals);
    }
    if (m_sections.size() > 1 && m_sections[1].color)
        code += QLatin1Char('-');
    if (m_sections.size() > 1 && inParentheses(m_sections[1]))
        code += QLatin1String("()");
    return code;
}

bool NumberFormat::isFigure() const
{
    const Section& first = m_sections.front();
    return !first.hasDate && !first.hasGeneral &&
           std::any_of(first.tokens.begin(), first.tokens.end(),
                       [](const Token& token) { return token.kind == TokenKind::Digit; });
}

const NumberFormat::Section* NumberFormat::sectionForNumber(double value, bool& showSign) const
{
    // A text section (the fourth, or one holding "@") never shows numbers.
    std::vector<const Section*> numeric;
    for (std::size_t i = 0; i < m_sections.size() && i < 3; ++i) {
        if (!m_sections[i].hasText || m_sections.size() == 1)
            numeric.push_back(&m_sections[i]);
    }
    if (numeric.empty())
        numeric.push_back(&m_sections.front());

    const bool conditional = !numeric.front()->conditionOperator.isEmpty();
    if (conditional) {
        // Conditions are tried in order; a section without one takes the
        // rest. A section that only negative numbers reach shows the sign
        // its author wrote, or none ("[<0]\"loss \"0.0"); any other shows a
        // negative number's minus.
        for (std::size_t i = 0; i < numeric.size(); ++i) {
            const Section* section = numeric[i];
            if (section->matches(value)) {
                const bool onlyNegatives =
                    section->conditionOperator.isEmpty()
                        ? reachesNoneButNegatives(std::span(numeric.data(), i))
                        : section->admitsOnlyNegatives();
                showSign = value < 0 && !onlyNegatives;
                return section;
            }
        }
        showSign = value < 0;
        return numeric.back();
    }
    if (value < 0 && numeric.size() >= 2) {
        showSign = false;
        return numeric[1];
    }
    showSign = value < 0;
    if (value == 0 && numeric.size() >= 3)
        return numeric[2];
    return numeric[0];
}

QString NumberFormat::formatNumber(double value) const
{
    return spread(markedNumber(value)).text;
}

QString NumberFormat::formatText(const QString& text) const
{
    return spread(markedText(text)).text;
}

NumberFormat::Spread NumberFormat::spreadNumber(double value) const
{
    return spread(markedNumber(value));
}

NumberFormat::Spread NumberFormat::spreadText(const QString& text) const
{
    return spread(markedText(text));
}

QString NumberFormat::markedNumber(double value) const
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    bool showSign = false;
    const Section* section = sectionForNumber(value, showSign);
    if (section->hasText && !section->hasDate)
        return shownGeneral(value);
    if (section->hasDate)
        return renderSection(*section, value);
    QString out = renderSection(*section, std::fabs(value));
    // The minus goes with digits: a section of text alone shows none.
    const bool showsDigits = section->hasGeneral ||
                             std::any_of(section->tokens.begin(), section->tokens.end(),
                                         [](const Token& t) { return t.kind == TokenKind::Digit; });
    if (showSign && showsDigits && !roundsToZero(*section, value))
        out.prepend(QLatin1Char('-'));
    return out;
}

QString NumberFormat::colorCode(const QColor& color)
{
    for (const NamedColor& named : namedColors) {
        if (QColor(named.rgb) == color)
            return QLatin1Char('[') + QLatin1String(named.name) + QLatin1Char(']');
    }
    return QString();
}

bool NumberFormat::numberMayShow(QChar c) const
{
    if (c.unicode() < m_shownAscii.size())
        return m_shownAscii[c.unicode()];
    return c.isLetterOrNumber() || c.isSpace() || m_literals.contains(c);
}

const NumberFormat::Section* NumberFormat::textSection() const
{
    if (m_sections.size() >= 4)
        return &m_sections[3];
    for (const Section& section : m_sections) {
        if (section.hasText)
            return &section;
    }
    return nullptr;
}

std::optional<QColor> NumberFormat::numberColor(double value) const
{
    if (!std::isfinite(value))
        return std::nullopt;
    bool showSign = false;
    return sectionForNumber(value, showSign)->color;
}

std::optional<QColor> NumberFormat::textColor() const
{
    const Section* section = textSection();
    return section ? section->color : std::nullopt;
}

QString NumberFormat::markedText(const QString& text) const
{
    const Section* textSection = this->textSection();
    if (!textSection)
        return text;
    // A format may repeat the text ("@@@"): what it shows is counted before
    // it is built, and one longer than a cell holds shows as "###".
    const double characters = double(sheet::functions::characterCount(text));
    double length = 0;
    for (const Token& token : textSection->tokens) {
        if (token.kind == TokenKind::Text)
            length += characters;
        else if (token.kind == TokenKind::Literal)
            length += double(sheet::functions::characterCount(token.text));
    }
    if (!sheet::functions::fitsText(length))
        return QStringLiteral("###");
    QString out;
    for (const Token& token : textSection->tokens) {
        if (token.kind == TokenKind::Text)
            out += text;
        else if (token.kind == TokenKind::Literal)
            out += token.text;
    }
    return out;
}

namespace {

// A number's 15 significant digits, plain between the bounds of its point
// (0.<digits> x 10^point) and scientific outside them, the exponent with
// at least so many digits (above zero, and below).
QString significantText(double value, int largestPoint, int smallestPoint, int exponentDigits,
                        int negativeExponentDigits)
{
    const SignificantDigits number(value);
    const auto digit = [&](int i) { return i >= 0 && i < number.count ? number.digits[i] : '0'; };
    // At most a sign, 16 integer digits (or 14 zeros after the point) and
    // 15 more digits, a point, an exponent of three digits.
    char text[48];
    int size = 0;
    if (value < 0)
        text[size++] = '-';
    if (number.point > largestPoint || number.point < smallestPoint) {
        // Scientific: one integer digit, the rest as decimals.
        text[size++] = number.digits[0];
        if (number.count > 1) {
            text[size++] = '.';
            for (int i = 1; i < number.count; ++i)
                text[size++] = number.digits[i];
        }
        const int exponent = number.point - 1;
        text[size++] = 'E';
        text[size++] = exponent < 0 ? '-' : '+';
        char magnitude[8];
        const int length =
            int(std::to_chars(magnitude, magnitude + sizeof magnitude, std::abs(exponent)).ptr -
                magnitude);
        for (int i = length; i < (exponent < 0 ? negativeExponentDigits : exponentDigits); ++i)
            text[size++] = '0';
        std::copy(magnitude, magnitude + length, text + size);
        size += length;
        return QString::fromLatin1(text, size);
    }
    if (number.point <= 0)
        text[size++] = '0';
    for (int i = 0; i < number.point; ++i)
        text[size++] = digit(i);
    if (number.count > number.point) {
        text[size++] = '.';
        for (int i = number.point; i < number.count; ++i)
            text[size++] = digit(i);
    }
    return QString::fromLatin1(text, size);
}

} // namespace

QString NumberFormat::formatGeneral(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0");
    // A whole number up to 10^15 shows its 16 digits.
    return significantText(value, std::fabs(value) <= 1e15 ? 16 : 15, -8, 2, 2);
}

namespace {

// A whole number the double holds exactly, with all its digits; none for
// any other number.
std::optional<QString> exactWholeNumber(double value)
{
    constexpr double Exact = 9007199254740992.0; // 2^53
    if (std::fabs(value) >= Exact || value != std::floor(value))
        return std::nullopt;
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, qint64(value)).ptr;
    return QString::fromLatin1(text, int(end - text));
}

} // namespace

QString NumberFormat::shownGeneral(double value)
{
    if (!std::isfinite(value) || value == 0)
        return formatGeneral(value);
    if (const auto whole = exactWholeNumber(value))
        return *whole;
    // Below 1E-4 a figure stays plain while it needs at most 16 decimals,
    // down to 1E-9; past either it takes the scientific form, as the
    // reference spreadsheet shows it (3.33333333333333E-06, 0.000012345).
    constexpr int MostDecimals = 16;
    const SignificantDigits number(value);
    const bool plain =
        number.point >= -8 && (number.point >= -3 || number.count - number.point <= MostDecimals);
    return significantText(value, std::fabs(value) <= 1e15 ? 16 : 15,
                           plain ? number.point : number.point + 1, 3, 2);
}

QString NumberFormat::numberAsText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0");
    // A whole number the double holds exactly shows all its digits.
    if (const auto whole = exactWholeNumber(value))
        return *whole;
    return significantText(value, 15, -13, 3, 3);
}

QString NumberFormat::formatGeneral(double value, int characters)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0");
    const double magnitude = std::fabs(value);
    if (magnitude < 1e-4)
        return scientificWithin(value, characters);
    // Digits before the point as the reference spreadsheet counts them: one
    // for a number below one, and one too few for a power of ten.
    const double exponent = std::log10(magnitude);
    const int before = exponent >= 0 ? int(std::ceil(exponent)) : 1;
    if (before > 15)
        return scientificWithin(value, characters);
    int decimals = std::max(0, characters - before);
    if (decimals > 0 && value < 0)
        --decimals; // the minus
    if (decimals > 0)
        --decimals; // the point
    Decimal number = Decimal::fromDouble(value);
    number.round(decimals);
    const QString text = number.isZero()
                             ? QStringLiteral("0")
                             : (value < 0 ? QStringLiteral("-") : QString()) + plainDigits(number);
    return text.size() > characters ? scientificWithin(value, characters) : text;
}

std::optional<QString> NumberFormat::parseShownText(const QString& shown)
{
    QString text = shown.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
        negative = true;
        text = text.mid(1, text.size() - 2).trimmed();
    }
    // Signs and a currency sign may stand on either side, in either order.
    auto strip = [&](bool front) {
        bool changed = true;
        while (changed && !text.isEmpty()) {
            const QChar c = front ? text.front() : text.back();
            changed = c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('$') ||
                      c.isSpace();
            if (c == QLatin1Char('-'))
                negative = !negative;
            if (changed && front)
                text.remove(0, 1);
            else if (changed)
                text.chop(1);
        }
    };
    strip(true);
    int percent = 0;
    while (text.endsWith(QLatin1Char('%'))) {
        ++percent;
        text.chop(1);
    }
    strip(false);

    // What is left starts with a digit or a point, or it is no number: a
    // cheap answer for the texts (labels, directives) that are not.
    if (text.isEmpty() || !(text.front() == QLatin1Char('.') ||
                            (text.front() >= QLatin1Char('0') && text.front() <= QLatin1Char('9'))))
        return std::nullopt;
    static const QRegularExpression number(
        QStringLiteral("^(\\d{1,3}(?:,\\d{3})+|\\d*)(?:\\.(\\d*))?(?:[eE]([-+]?\\d{1,3}))?$"));
    const auto match = number.match(text);
    if (!match.hasMatch() || (match.captured(1).isEmpty() && match.captured(2).isEmpty()))
        return std::nullopt;
    Decimal value;
    const QString integer = match.captured(1).remove(QLatin1Char(','));
    value.digits = integer + match.captured(2);
    value.point = int(integer.size()) + match.captured(3).toInt() - 2 * percent;
    value.trim();
    if (value.isZero())
        return QStringLiteral("0");
    return (negative ? QStringLiteral("-") : QString()) + plainDigits(value);
}

} // namespace wexo
