#include "NumberFormat.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace wexo {

namespace {

using TokenKind = NumberFormat::TokenKind;
using Token = NumberFormat::Token;
using Section = NumberFormat::Section;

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
            // Room the width of the next character: one blank stands for it.
            ++m_pos;
            literal(section, QStringLiteral(" "));
            return;
        case '*':
            // Fill to the column width: without a width there is nothing to fill.
            ++m_pos;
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
        if (isDateLetter(c)) {
            QString run(c.toLower());
            while (m_pos < m_code.size() && m_code[m_pos].toLower() == run[0])
                run += m_code[m_pos++].toLower();
            section.tokens.push_back({TokenKind::Date, run, QChar()});
            return;
        }
        literal(section, QString(c));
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
        }
        // Colours and anything else unknown only select; they show nothing.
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

QString numberSection(const Section& section, double value)
{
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
    number.scale(2 * section.percent - 3 * section.scaling);
    QString exponentText;
    if (exponent) {
        int integerPlaces = 0;
        for (const Token* slot : integerSlots)
            integerPlaces += slot->kind == TokenKind::Digit ? 1 : 0;
        integerPlaces = std::max(integerPlaces, 1);
        int shift = 0;
        if (!number.isZero()) {
            shift = number.point - integerPlaces;
            number.point = integerPlaces;
            number.round(section.decimals);
            if (number.point > integerPlaces) {
                ++shift;
                number.point = integerPlaces;
            }
        }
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
            out += NumberFormat::formatGeneral(value);
    }
    return out;
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}

QString datePart(const QString& code, const QDate& date, const QTime& time, bool twelveHour,
                 double serial)
{
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    static const char* const days[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                       "Friday", "Saturday", "Sunday"};
    const QChar kind = code[0];
    const int length = int(code.size());
    const QString month = QString::fromLatin1(months[date.month() - 1]);
    const QString day = QString::fromLatin1(days[date.dayOfWeek() - 1]);
    if (code.compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0)
        return time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
    if (code.compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0)
        return time.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
    if (kind == QLatin1Char('['))
        return QString::number(
            qint64(std::floor(serial * (code[1] == QLatin1Char('h')   ? 24.0
                                        : code[1] == QLatin1Char('m') ? 1440.0
                                                                      : 86400.0) +
                              1e-9)));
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
    case 'h': {
        int hour = time.hour();
        if (twelveHour)
            hour = hour % 12 == 0 ? 12 : hour % 12;
        return length == 1 ? QString::number(hour) : twoDigits(hour);
    }
    case 'n':
        return length == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
    case 's':
        return length == 1 ? QString::number(time.second()) : twoDigits(time.second());
    default:
        return QString();
    }
}

// Day numbers a date can show: 1 January of the year 1 to 31 December 9999.
constexpr double FirstDay = -693594;
constexpr double LastDay = 2958466;

QString dateSection(const Section& section, double serial)
{
    if (serial < FirstDay || serial >= LastDay)
        return QStringLiteral("###");
    // Serial day numbers count from 30 December 1899; the fraction is the
    // time of day, taken to the millisecond and shown in whole seconds.
    const qint64 seconds = qint64(std::llround(serial * 86400000.0)) / 1000;
    const qint64 dayNumber = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
    const QDate date = QDate(1899, 12, 30).addDays(dayNumber);
    const QTime time = QTime(0, 0).addSecs(int(seconds - dayNumber * 86400));
    bool twelveHour = false;
    for (const Token& token : section.tokens)
        twelveHour =
            twelveHour || (token.kind == TokenKind::Date && token.text.contains(QLatin1Char('/')));
    QString out;
    for (const Token& token : section.tokens) {
        if (token.kind == TokenKind::Date)
            out += datePart(token.text, date, time, twelveHour, serial);
        else if (token.kind == TokenKind::Literal)
            out += token.text;
        else if (token.kind == TokenKind::Point)
            out += QLatin1Char('.');
        else if (token.kind == TokenKind::Digit)
            out += QLatin1Char('0');
    }
    return out;
}

// A number that shows as zero shows no minus.
bool roundsToZero(const Section& section, double value)
{
    if (section.hasGeneral || section.hasExponent)
        return value == 0;
    Decimal number = Decimal::fromDouble(value);
    number.scale(2 * section.percent - 3 * section.scaling);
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
    int decimals = std::max(0, characters - taken);
    if (decimals > 0 && value < 0)
        --decimals;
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

NumberFormat::NumberFormat() : NumberFormat(QStringLiteral("General")) {}

NumberFormat::NumberFormat(const QString& code) : m_code(code)
{
    m_sections = CodeReader(code.isEmpty() ? QStringLiteral("General") : code).read();
    for (const Section& section : m_sections) {
        for (const Token& token : section.tokens) {
            if (token.kind == TokenKind::Literal)
                m_literals += token.text;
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
        // Conditions are tried in order; a section without one takes the rest.
        for (const Section* section : numeric) {
            if (section->matches(value)) {
                showSign = value < 0 && !(section != numeric.front() &&
                                          section->conditionOperator.startsWith(QLatin1Char('<')));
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
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    bool showSign = false;
    const Section* section = sectionForNumber(value, showSign);
    if (section->hasText && !section->hasDate)
        return formatGeneral(value);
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

bool NumberFormat::numberMayShow(QChar c) const
{
    if (c.unicode() < m_shownAscii.size())
        return m_shownAscii[c.unicode()];
    return c.isLetterOrNumber() || c.isSpace() || m_literals.contains(c);
}

QString NumberFormat::formatText(const QString& text) const
{
    const Section* textSection = nullptr;
    if (m_sections.size() >= 4)
        textSection = &m_sections[3];
    for (std::size_t i = 0; !textSection && i < m_sections.size(); ++i) {
        if (m_sections[i].hasText)
            textSection = &m_sections[i];
    }
    if (!textSection)
        return text;
    QString out;
    for (const Token& token : textSection->tokens) {
        if (token.kind == TokenKind::Text)
            out += text;
        else if (token.kind == TokenKind::Literal)
            out += token.text;
    }
    return out;
}

QString NumberFormat::formatGeneral(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("#NUM!");
    if (value == 0)
        return QStringLiteral("0");
    const SignificantDigits number(value);
    const auto digit = [&](int i) { return i >= 0 && i < number.count ? number.digits[i] : '0'; };
    // At most a sign, 16 integer digits (or 8 zeros after the point) and
    // 15 more digits, a point, an exponent of three digits.
    char text[48];
    int size = 0;
    if (value < 0)
        text[size++] = '-';
    if (std::fabs(value) > 1e15 || number.point < -8) {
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
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            text[size++] = '0';
        size = int(std::to_chars(text + size, text + sizeof text, magnitude).ptr - text);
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
