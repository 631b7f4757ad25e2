/*
 * Expands header and footer code text into left, centre and right lists of font runs for one page.
 * TitleReader walks the text once with a position, a current part and a current font. Each code
 * handler moves the position past what it consumed and returns true, or returns false so that the
 * "&" prints as text. Characters are added to the part's last run while the font is unchanged, and
 * otherwise start a new run.
 */
#include "PrintTitleText.h"

#include <QFileInfo>
#include <QUrl>
#include <optional>

namespace wexo::sheet {

namespace {

// Matched whole from the "&", without regard to case.
constexpr QLatin1String TitleCode("&[Title]");

// The text a one-letter code stands for, or nullopt when the letter is no code.
std::optional<QString> codeValue(QChar code, const PrintPageFacts& facts)
{
    // Dates print in the US form whatever the machine's locale, times on
    // the 24-hour clock with seconds, as the reference spreadsheet prints
    // them.
    switch (code.toUpper().unicode()) {
    case 'P':
        return QString::number(facts.page);
    case 'N':
        return QString::number(facts.pageCount);
    case 'F':
        return QFileInfo(facts.filePath).fileName();
    case 'A':
        return facts.sheetName;
    case 'D':
        return facts.printedAt.date().toString(QStringLiteral("MM/dd/yyyy"));
    case 'T':
        return facts.printedAt.time().toString(QStringLiteral("HH:mm:ss"));
    // Both characters are consumed, so the second "&" does not start a code.
    case '&':
        return QStringLiteral("&");
    default:
        return std::nullopt;
    }
}

// Reads the header text code by code into runs of one font each.
class TitleReader
{
public:
    TitleReader(const QString& text, const PrintPageFacts& facts) : m_text(text), m_facts(facts) {}

    PrintTitleText read()
    {
        // Text before any &L, &C or &R goes to the centre.
        m_part = &m_result.centre;
        while (m_pos < m_text.size()) {
            const QChar ch = m_text.at(m_pos);
            // An "&" that ends the text prints as it stands.
            if (ch != QLatin1Char('&') || m_pos + 1 == m_text.size()) {
                append(ch);
                ++m_pos;
                continue;
            }
            // Only the "&" is consumed for an unknown code, so its next character is read as plain
            // text: "&Q" prints "&Q".
            if (!readCode(m_text.at(m_pos + 1))) {
                append(ch);
                ++m_pos;
            }
        }
        return m_result;
    }

private:
    // Handles the code after an "&"; false when it is none.
    bool readCode(QChar code)
    {
        // Letters match in either case, so "&b" toggles bold as "&B" does.
        switch (code.toUpper().unicode()) {
        case 'L':
            return switchPart(&m_result.left);
        case 'C':
            return switchPart(&m_result.centre);
        case 'R':
            return switchPart(&m_result.right);
        case 'B':
            return toggle(m_font.bold);
        case 'I':
            return toggle(m_font.italic);
        case 'U':
            return toggle(m_font.underline);
        case '"':
            return readFont();
        default:
            break;
        }
        if (code.isDigit())
            return readSize();
        if (code.toUpper() == QLatin1Char('Z')) {
            // The path, with or without the name after it, prints as the
            // file's URL, as the reference spreadsheet prints it.
            const bool withName = QStringView(m_text).mid(m_pos + 2).startsWith(
                QLatin1String("&F"), Qt::CaseInsensitive);
            appendText(QUrl::fromLocalFile(m_facts.filePath).toString());
            // "&Z" consumes 2 characters, while "&Z&F" consumes 4 so that the &F does not add the
            // file name again.
            m_pos += withName ? 4 : 2;
            return true;
        }
        // The code character here is "[". A sequence such as "&[Foo]" falls through to codeValue,
        // which knows no "[", and so prints literally.
        if (QStringView(m_text).mid(m_pos).startsWith(TitleCode, Qt::CaseInsensitive)) {
            appendText(m_facts.bookTitle.isEmpty() ? QFileInfo(m_facts.filePath).completeBaseName()
                                                   : m_facts.bookTitle);
            m_pos += TitleCode.size();
            return true;
        }
        if (const auto value = codeValue(code, m_facts)) {
            appendText(*value);
            m_pos += 2;
            return true;
        }
        return false;
    }

    // Each part starts in the printout's own font.
    bool switchPart(QList<PrintTitleRun>* part)
    {
        m_part = part;
        // Font codes affect only the current part: in "&Bx&Ry", the y is not bold.
        m_font = PrintTitleRun();
        m_pos += 2;
        return true;
    }

    bool toggle(bool& attribute)
    {
        attribute = !attribute;
        m_pos += 2;
        return true;
    }

    bool readFont()
    {
        // Without a closing quote the sequence is no code, and both the "&" and the quote print as
        // text.
        const qsizetype end = m_text.indexOf(QLatin1Char('"'), m_pos + 2);
        if (end < 0)
            return false;
        const QString font = m_text.mid(m_pos + 2, end - m_pos - 2);
        const QString family = font.section(QLatin1Char(','), 0, 0).trimmed();
        const QString style = font.section(QLatin1Char(','), 1).trimmed().toLower();
        if (family != QLatin1String("-"))
            m_font.family = family;
        // Any style sets both bold and italic: "Regular" turns both off, and "Bold Italic" turns
        // both on.
        if (!style.isEmpty()) {
            m_font.bold = style.contains(QLatin1String("bold"));
            m_font.italic = style.contains(QLatin1String("italic"));
        }
        m_pos = end + 1;
        return true;
    }

    bool readSize()
    {
        qsizetype end = m_pos + 1;
        // Reads at most three digits: "&12x" gives 12, and "&4096" gives 409 with the "6" left as
        // text.
        while (end < m_text.size() && m_text.at(end).isDigit() && end - m_pos <= 3)
            ++end;
        const int size = m_text.mid(m_pos + 1, end - m_pos - 1).toInt();
        // Out-of-range sizes such as "&0" leave the font alone, but their digits are still
        // consumed.
        if (size > 0 && size <= 409)
            m_font.size = size;
        m_pos = end;
        return true;
    }

    void append(QChar c)
    {
        // Two runs count as one font when all five attributes match. The text is ignored.
        const bool sameFont = !m_part->isEmpty() && m_part->last().bold == m_font.bold &&
                              m_part->last().italic == m_font.italic &&
                              m_part->last().underline == m_font.underline &&
                              m_part->last().family == m_font.family &&
                              m_part->last().size == m_font.size;
        if (!sameFont) {
            PrintTitleRun run = m_font;
            run.text.clear();
            m_part->append(run);
        }
        m_part->last().text.append(c);
    }

    void appendText(const QString& text)
    {
        for (const QChar c : text)
            append(c);
    }

    const QString& m_text;
    const PrintPageFacts& m_facts;
    qsizetype m_pos = 0;
    PrintTitleText m_result;
    QList<PrintTitleRun>* m_part = nullptr;
    PrintTitleRun m_font;
};

} // namespace

PrintTitleText PrintTitleText::expand(const QString& text, const PrintPageFacts& facts)
{
    return TitleReader(text, facts).read();
}

QString PrintTitleText::plain(const QList<PrintTitleRun>& runs)
{
    QString text;
    for (const PrintTitleRun& run : runs)
        text += run.text;
    return text;
}

} // namespace wexo::sheet
