/*
 * Turns formula text into a tree of FormulaNode values by recursive descent, one method per
 * precedence level. FormulaParser::parse strips a leading "=", checks length and emptiness, and
 * hands the body to a Parser whose single cursor m_pos every method advances. expression calls
 * down through concatenation, additive, term, power, postfix, unary and the reference operators to
 * primary, so each level's operands come from the level below. Text that cannot be read throws
 * SheetError BadFormula through fail(). The nesting count and the tree height are checked as nodes
 * are built, so the first error ends the whole parse.
 */
#include "FormulaParser.h"

#include "A1Reference.h"
#include "CellRange.h"
#include "SheetError.h"

#include <algorithm>
#include <utility>

namespace wexo::sheet {

namespace {

using Kind = FormulaNode::Kind;

// Limits that keep a damaged or hostile formula from exhausting the stack of
// the parser and of everything that walks the tree after it: the length a
// formula may have, the nesting of parentheses, function calls and signs,
// and the height of the tree (which long operator chains build up).
constexpr qsizetype MaxFormulaLength = 8192;
// Each sign, parenthesis and function call opens one Nested level, so "-(-(1))" counts four levels
// (two signs, two parentheses); the 129th open level fails.
constexpr int MaxNesting = 128;
// A left-leaning chain grows one level per operator: a leaf has height 1 and "1+2+3" has height 3,
// so a chain of 1024 operators exceeds this limit.
constexpr int MaxTreeHeight = 1024;

// Hands back a mutable node so the caller can fill its fields before it is stored as a const
// FormulaNodePtr.
std::shared_ptr<FormulaNode> makeNode(Kind kind)
{
    auto node = std::make_shared<FormulaNode>();
    node->kind = kind;
    return node;
}

// Letters, "_" and backslash may begin a name; digits may not, so text starting with a digit goes
// to a row reference or to numberLiteral instead.
bool isNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('\\');
}

// endsWord uses this same set to decide where a reference ends; sheetName uses it without "?".
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.') ||
           c == QLatin1Char('\\') || c == QLatin1Char('?');
}

// One corner of a reference: "$"? column letters "$"? row digits, either of
// the two parts possibly missing (whole rows, whole columns).
struct Corner
{
    // 0 stands for a part that was not written: row 0 in "B" (a whole column), col 0 in "3" (a
    // whole row).
    int row = 0;
    int col = 0;
    bool absRow = false;
    bool absCol = false;
};

class Parser
{
public:
    // Keeps references to the text and both lookups, not copies, so they must outlive the Parser,
    // as they do inside FormulaParser::parse.
    Parser(const QString& text, const FormulaParser::SheetLookup& sheets,
           const FormulaParser::NameLookup& names)
        : m_text(text), m_sheets(sheets), m_names(names)
    {}

    // Top-level commas make a Union only with allowUnion. Any text left over, blanks aside, fails:
    // in "1 2" intersection sees that "2" cannot start a reference and leaves it unread, so the
    // check below rejects it.
    FormulaNodePtr parseAll(bool allowUnion)
    {
        FormulaNodePtr node = expression();
        if (allowUnion && peek() == QLatin1Char(',')) {
            auto un = makeNode(Kind::Union);
            un->children.push_back(node);
            while (accept(QLatin1Char(',')))
                un->children.push_back(expression());
            node = un;
        }
        skipSpace();
        if (m_pos != m_text.size())
            fail();
        return node;
    }

private:
    // The reported position is 1-based and counts within the text after the leading "=", which
    // parse has already removed.
    [[noreturn]] void fail() const
    {
        throw SheetError(
            SheetError::BadFormula,
            QStringLiteral("Formula error at position %1: %2").arg(m_pos + 1).arg(m_text));
    }

    void skipSpace()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    // Moves the cursor past blanks as a side effect and gives a null QChar at the end of the text,
    // which primary treats as a missing operand.
    QChar peek()
    {
        skipSpace();
        return m_pos < m_text.size() ? m_text[m_pos] : QChar();
    }

    // Looks ahead without skipping blanks; callers use it right after peek, so offset 1 is the
    // character just after the one peek found.
    QChar peekAt(qsizetype offset) const
    {
        return m_pos + offset < m_text.size() ? m_text[m_pos + offset] : QChar();
    }

    // Blanks before c are skipped whether or not c is then consumed.
    bool accept(QChar c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    // Every binary node passes through measured, so an overlong operator chain fails as soon as it
    // grows too high, not after the parse.
    FormulaNodePtr binary(char op, FormulaNodePtr left, FormulaNodePtr right)
    {
        auto node = makeNode(Kind::Binary);
        node->op = op;
        node->children = {std::move(left), std::move(right)};
        return measured(node);
    }

    // Sets the node's height from its children's and refuses a tree too
    // high to walk safely.
    FormulaNodePtr measured(const std::shared_ptr<FormulaNode>& node) const
    {
        // The children are already complete here, so their heights are final; a node with no
        // children keeps height 1.
        int height = 0;
        for (const FormulaNodePtr& child : node->children)
            height = std::max(height, child->height);
        node->height = height + 1;
        if (node->height > MaxTreeHeight)
            fail();
        return node;
    }

    // Counts one level of nesting while it lasts.
    class Nested
    {
    public:
        // The count is changed through a const reference, which is why m_nesting is mutable; the
        // destructor lowers it again when the scope that opened the level ends.
        explicit Nested(const Parser& parser) : m_parser(parser)
        {
            if (++m_parser.m_nesting > MaxNesting)
                m_parser.fail();
        }
        ~Nested() { --m_parser.m_nesting; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        const Parser& m_parser;
    };

    // Comparisons are the loosest level and left-associative: "1<2=TRUE" becomes ((1<2)=TRUE). The
    // two-character operators are matched before a bare "<" or ">", else "<=" would leave "=" with
    // no operand; they are stored as the one-letter codes l, g and n.
    FormulaNodePtr expression()
    {
        FormulaNodePtr left = concatenation();
        for (;;) {
            const QChar c = peek();
            char op = 0;
            if (c == QLatin1Char('=')) {
                op = '=';
                m_pos += 1;
            } else if (c == QLatin1Char('<') && peekAt(1) == QLatin1Char('=')) {
                op = 'l';
                m_pos += 2;
            } else if (c == QLatin1Char('>') && peekAt(1) == QLatin1Char('=')) {
                op = 'g';
                m_pos += 2;
            } else if (c == QLatin1Char('<') && peekAt(1) == QLatin1Char('>')) {
                op = 'n';
                m_pos += 2;
            } else if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
                op = char(c.unicode());
                m_pos += 1;
            } else {
                return left;
            }
            left = binary(op, left, concatenation());
        }
    }

    // "&" binds looser than "+" and "-": "1+2&3" becomes ((1+2)&3).
    FormulaNodePtr concatenation()
    {
        FormulaNodePtr left = additive();
        while (accept(QLatin1Char('&')))
            left = binary('&', left, additive());
        return left;
    }

    // Left-associative: "5-2-1" builds (5-2)-1, the operator character stored in op as written.
    FormulaNodePtr additive()
    {
        FormulaNodePtr left = term();
        for (;;) {
            const QChar c = peek();
            if (c != QLatin1Char('+') && c != QLatin1Char('-'))
                return left;
            ++m_pos;
            left = binary(char(c.unicode()), left, term());
        }
    }

    FormulaNodePtr term()
    {
        FormulaNodePtr left = power();
        for (;;) {
            const QChar c = peek();
            if (c != QLatin1Char('*') && c != QLatin1Char('/'))
                return left;
            ++m_pos;
            left = binary(char(c.unicode()), left, power());
        }
    }

    // Left-associative, so "2^3^2" is (2^3)^2; operands come from postfix, which lets a sign bind
    // tighter than "^".
    FormulaNodePtr power()
    {
        FormulaNodePtr left = postfix();
        while (accept(QLatin1Char('^')))
            left = binary('^', left, postfix());
        return left;
    }

    // Any number of "%" may follow: "50%%" nests two Percent nodes.
    FormulaNodePtr postfix()
    {
        FormulaNodePtr node = unary();
        while (accept(QLatin1Char('%'))) {
            auto p = makeNode(Kind::Percent);
            p->children.push_back(node);
            node = measured(p);
        }
        return node;
    }

    // Sitting below power, a sign binds tighter than "^", so "-2^2" is (-2)^2. Signs recurse, each
    // one a Nested level: "--A1" nests two Unary nodes, and more than 128 signs in a row fail.
    FormulaNodePtr unary()
    {
        const QChar c = peek();
        if (c == QLatin1Char('-') || c == QLatin1Char('+')) {
            ++m_pos;
            const Nested nested(*this);
            auto node = makeNode(Kind::Unary);
            node->op = char(c.unicode());
            node->children.push_back(unary());
            return measured(node);
        }
        return referenceUnion();
    }

    // The union operator of the reference spreadsheet: references joined by
    // "~" ("(D2:D5~D8:D9)", as it writes "(D2:D5,D8:D9)" in both formats).
    FormulaNodePtr referenceUnion()
    {
        // A Union is built only when "~" follows: "A1~B1~C1" gives one Union with three children,
        // op '~' telling it apart from a comma union.
        FormulaNodePtr left = intersection();
        if (peek() != QLatin1Char('~'))
            return left;
        auto un = makeNode(Kind::Union);
        un->op = '~';
        un->children.push_back(left);
        while (accept(QLatin1Char('~')))
            un->children.push_back(intersection());
        return measured(un);
    }

    // The intersection operator: references separated by blanks only.
    FormulaNodePtr intersection()
    {
        // The loop starts only on a blank directly after the operand; peek then skips the blanks
        // to see whether the next character can start a reference operand. Digits, quotes and
        // operators cannot, so "A1:B5 B2:C3" intersects while "A1 +1" stays an addition.
        // nameOrFunction leaves the blanks after a name unread so this check can see them.
        FormulaNodePtr left = range();
        while (m_pos < m_text.size() && m_text[m_pos].isSpace()) {
            const QChar next = peek();
            const bool operand = next.isLetter() || next == QLatin1Char('$') ||
                                 next == QLatin1Char('\'') || next == QLatin1Char('(') ||
                                 next == QLatin1Char('_');
            if (!operand)
                break;
            left = binary(' ', left, range());
        }
        return left;
    }

    // The range operator between ends that are not both cells, which the
    // reference reads whole ("A1:B2"): a function that gives a reference
    // or a name at either end, "E1:INDEX(E:E,5)". It binds before every
    // other operator.
    FormulaNodePtr range()
    {
        // The ":" must follow the operand with no blank. "A1:B2" never reaches here, since
        // reference() reads it whole; this joins what reference() leaves, e.g. "E1:INDEX(E:E,5)"
        // becomes Binary ':' of E1 and the call.
        FormulaNodePtr left = primary();
        while (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char(':')) {
            ++m_pos;
            left = binary(':', left, primary());
        }
        return left;
    }

    FormulaNodePtr primary()
    {
        // The order of tests matters. reference() runs before numberLiteral, so "1:3" becomes
        // whole rows while a lone "1" (a row with no partner) falls through to a number; it also
        // runs before nameOrFunction, so "A1" is a cell. A null character means the text ended
        // where an operand was expected.
        const QChar c = peek();
        if (c.isNull())
            fail();
        if (c == QLatin1Char('('))
            return parenthesis();
        if (c == QLatin1Char('"'))
            return stringLiteral();
        if (c == QLatin1Char('#'))
            return errorLiteral();
        if (c == QLatin1Char('{'))
            return arrayConstant();
        if (FormulaNodePtr ref = reference())
            return ref;
        if (c.isDigit() || c == QLatin1Char('.'))
            return numberLiteral();
        if (isNameStart(c))
            return nameOrFunction();
        fail();
    }

    FormulaNodePtr parenthesis()
    {
        // Inside parentheses a comma always joins areas, "(A1,B1)", whatever allowUnion says; the
        // Paren node keeps the brackets so the text can be written back.
        ++m_pos;
        const Nested nested(*this);
        FormulaNodePtr inner = expression();
        if (peek() == QLatin1Char(',')) {
            auto un = makeNode(Kind::Union);
            un->children.push_back(inner);
            while (accept(QLatin1Char(',')))
                un->children.push_back(expression());
            inner = measured(un);
        }
        if (!accept(QLatin1Char(')')))
            fail();
        auto node = makeNode(Kind::Paren);
        node->children.push_back(inner);
        return measured(node);
    }

    FormulaNodePtr stringLiteral()
    {
        // A doubled quote stands for one quote character: "say ""hi""" holds say "hi". Reaching
        // the end before the closing quote fails.
        ++m_pos;
        QString value;
        for (;;) {
            if (m_pos >= m_text.size())
                fail();
            const QChar ch = m_text[m_pos++];
            if (ch == QLatin1Char('"')) {
                if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('"')) {
                    value += ch;
                    ++m_pos;
                    continue;
                }
                break;
            }
            value += ch;
        }
        auto node = makeNode(Kind::Text);
        node->text = value;
        return node;
    }

    FormulaNodePtr errorLiteral()
    {
        // Each spelling is compared in turn, case-insensitively, and only its length is consumed;
        // the canonical upper-case spelling, not the written one, goes to
        // CellValue::errorFromText, so "#n/a" reads like "#N/A".
        for (const char* name :
             {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A", "#CIRC!"}) {
            const QLatin1String text(name);
            if (QStringView(m_text).mid(m_pos, text.size()).compare(text, Qt::CaseInsensitive) ==
                0) {
                m_pos += text.size();
                auto node = makeNode(Kind::Error);
                CellValue::errorFromText(text, node->error);
                return node;
            }
        }
        fail();
    }

    // An array constant: its values with "," between columns and ";"
    // between rows, every row as long as the first.
    FormulaNodePtr arrayConstant()
    {
        // The first row fixes columns and every later row must match: "{1,2;3,4}" gives four
        // children row by row with columns 2, while "{1,2;3}" fails. The character after each
        // value is consumed whatever it is; anything but ",", ";" or "}", the end of the text
        // included, fails.
        ++m_pos;
        auto node = makeNode(Kind::Array);
        int inRow = 0;
        for (;;) {
            node->children.push_back(arrayValue());
            ++inRow;
            const QChar c = peek();
            ++m_pos;
            if (c == QLatin1Char(','))
                continue;
            if (c != QLatin1Char(';') && c != QLatin1Char('}'))
                fail();
            if (node->columns == 0)
                node->columns = inRow;
            else if (inRow != node->columns)
                fail();
            inRow = 0;
            if (c == QLatin1Char('}'))
                return measured(node);
        }
    }

    // One value of an array constant: a number with its sign, a text, a
    // truth value or an error.
    FormulaNodePtr arrayValue()
    {
        // Values are not expressions, so a sign is read here and must be followed by a digit or
        // ".": "-.5" gives -0.5 and "-A1" fails. TRUE and FALSE must end the word, so "TRUEX"
        // fails; the length 4 marks TRUE as 1.
        const QChar c = peek();
        if (c == QLatin1Char('"'))
            return stringLiteral();
        if (c == QLatin1Char('#'))
            return errorLiteral();
        if (c == QLatin1Char('-') || c == QLatin1Char('+')) {
            ++m_pos;
            if (!peek().isDigit() && peek() != QLatin1Char('.'))
                fail();
            auto node = makeNode(Kind::Number);
            node->number = c == QLatin1Char('-') ? -numberValue() : numberValue();
            return node;
        }
        if (c.isDigit() || c == QLatin1Char('.'))
            return numberLiteral();
        for (const QLatin1String word : {QLatin1String("TRUE"), QLatin1String("FALSE")}) {
            if (QStringView(m_text).mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) ==
                    0 &&
                endsWord(m_pos + word.size())) {
                m_pos += word.size();
                auto node = makeNode(Kind::Boolean);
                node->number = word.size() == 4 ? 1 : 0;
                return node;
            }
        }
        fail();
    }

    FormulaNodePtr numberLiteral()
    {
        auto node = makeNode(Kind::Number);
        node->number = numberValue();
        return node;
    }

    double numberValue()
    {
        // Reads digits, an optional fraction, and an exponent only when digits follow it: "2.5e-3"
        // gives 0.0025, while in "1E" the "E" stays unread and the parse fails later. A lone "."
        // converts to nothing and fails.
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos].isDigit())
            ++m_pos;
        if (m_pos < m_text.size() && m_text[m_pos] == QLatin1Char('.')) {
            ++m_pos;
            while (m_pos < m_text.size() && m_text[m_pos].isDigit())
                ++m_pos;
        }
        if (m_pos < m_text.size() &&
            (m_text[m_pos] == QLatin1Char('e') || m_text[m_pos] == QLatin1Char('E'))) {
            qsizetype p = m_pos + 1;
            if (p < m_text.size() &&
                (m_text[p] == QLatin1Char('+') || m_text[p] == QLatin1Char('-')))
                ++p;
            if (p < m_text.size() && m_text[p].isDigit()) {
                while (p < m_text.size() && m_text[p].isDigit())
                    ++p;
                m_pos = p;
            }
        }
        bool ok = false;
        const double value = m_text.mid(start, m_pos - start).toDouble(&ok);
        if (!ok)
            fail();
        return value;
    }

    FormulaNodePtr nameOrFunction()
    {
        // A word followed by "(", even after blanks, is a call, so "SUM (A1)" calls SUM.
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && isNameChar(m_text[m_pos]))
            ++m_pos;
        QString name = m_text.mid(start, m_pos - start);
        const qsizetype end = m_pos;
        if (peek() == QLatin1Char('(')) {
            ++m_pos;
            const Nested nested(*this);
            auto node = makeNode(Kind::Function);
            // Function names are ASCII; upper-casing other letters may
            // change them into characters no name holds ("ǰ" becomes "J"
            // and a combining caron), so they stay as written (and unknown).
            if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 128; }))
                name = name.toUpper();
            // Newer functions as spreadsheet programs save them for older
            // readers: "_xlfn.CONCAT" in .xlsx, "COM.MICROSOFT.IFS" in .ods.
            for (const QLatin1String prefix : {QLatin1String("_XLFN."), QLatin1String("_XLWS."),
                                               QLatin1String("COM.MICROSOFT.")}) {
                if (name.startsWith(prefix))
                    name = name.mid(prefix.size());
            }
            node->text = name;
            // An empty slot becomes a Missing argument: "IF(A1,,2)" gives A1, Missing, 2 and
            // "F(1,)" gives 1, Missing, while "F()" has none. Each argument is one expression, so
            // joining areas inside an argument needs parentheses.
            if (!accept(QLatin1Char(')'))) {
                for (;;) {
                    const QChar c = peek();
                    if (c == QLatin1Char(',') || c == QLatin1Char(')'))
                        node->children.push_back(makeNode(Kind::Missing));
                    else
                        node->children.push_back(expression());
                    if (accept(QLatin1Char(',')))
                        continue;
                    if (accept(QLatin1Char(')')))
                        break;
                    fail();
                }
            }
            return measured(node);
        }
        m_pos = end; // blanks after a name may be the intersection operator
        // TRUE and FALSE match in any case, the length 4 telling TRUE (1) from FALSE (0); every
        // other word becomes a Name with its text as written.
        if (name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            auto node = makeNode(Kind::Boolean);
            node->number = name.size() == 4 ? 1 : 0;
            return node;
        }
        auto node = makeNode(Kind::Name);
        node->text = name;
        return node;
    }

    // A sheet name at pos, in single quotes or bare.
    bool sheetName(qsizetype& pos, QString& name) const
    {
        // A quoted name ends at a single quote, a doubled one standing for one quote; without a
        // closing quote there is no name. A bare name runs over name characters except "?", so it
        // stops at ":" or "!". pos moves only on success.
        qsizetype p = pos;
        if (p < m_text.size() && m_text[p] == QLatin1Char('\'')) {
            ++p;
            QString quoted;
            for (;;) {
                if (p >= m_text.size())
                    return false;
                const QChar ch = m_text[p++];
                if (ch == QLatin1Char('\'')) {
                    if (p < m_text.size() && m_text[p] == QLatin1Char('\'')) {
                        quoted += ch;
                        ++p;
                        continue;
                    }
                    break;
                }
                quoted += ch;
            }
            name = quoted;
            pos = p;
            return true;
        }
        const qsizetype start = p;
        while (p < m_text.size() && (isNameChar(m_text[p]) && m_text[p] != QLatin1Char('?')))
            ++p;
        if (p == start)
            return false;
        name = m_text.mid(start, p - start);
        pos = p;
        return true;
    }

    // A sheet prefix at the current position: "Sheet1!", "'My sheet'!", or
    // a span of sheets, "Jul:Sep!", "'Jul 1:Sep 1'!" or "'Jul 1':'Sep 1'!".
    // last stays empty for one sheet.
    bool sheetPrefix(qsizetype& pos, QString& first, QString& last) const
    {
        // Nothing is consumed unless "!" follows: in "A1:B2" the two words read as a span, but no
        // "!" comes, so this returns false and reference() reads the corners from the start.
        qsizetype p = pos;
        QString name;
        if (!sheetName(p, name))
            return false;
        QString second;
        if (p < m_text.size() && m_text[p] == QLatin1Char(':')) {
            ++p;
            if (!sheetName(p, second))
                return false;
        } else if (const qsizetype colon = name.indexOf(QLatin1Char(':'));
                   colon >= 0 && !(m_sheets && m_sheets(name) > 0)) {
            // A sheet of the book whose name holds a colon ("'a:b'!") is
            // that sheet; any other such name a span.
            second = name.mid(colon + 1);
            name.truncate(colon);
        }
        if (p >= m_text.size() || m_text[p] != QLatin1Char('!'))
            return false;
        first = name;
        last = second;
        pos = p + 1;
        return true;
    }

    bool corner(qsizetype& pos, Corner& corner) const
    {
        // A "$" before letters marks the column absolute; with no letters it belongs to the row,
        // so "$3" is an absolute row and "$$3" fails. "$B$7" gives col 2 and row 7, both absolute.
        // A row above MaxRow, or too long to convert (toLongLong then gives 0), fails, as does
        // "B$" with no row or a corner with neither part.
        qsizetype p = pos;
        Corner c;
        if (p < m_text.size() && m_text[p] == QLatin1Char('$')) {
            c.absCol = true;
            ++p;
        }
        const qsizetype letters = p;
        while (p < m_text.size() && m_text[p].unicode() < 128 && m_text[p].isLetter())
            ++p;
        if (p > letters) {
            c.col = A1Reference::columnNumber(m_text.mid(letters, p - letters));
            if (c.col == 0)
                return false;
        } else {
            c.absRow = c.absCol;
            c.absCol = false;
        }
        if (p < m_text.size() && m_text[p] == QLatin1Char('$')) {
            if (p == letters && c.absRow)
                return false;
            c.absRow = true;
            ++p;
        }
        const qsizetype digits = p;
        while (p < m_text.size() && m_text[p].isDigit())
            ++p;
        if (p > digits) {
            const qlonglong row = m_text.mid(digits, p - digits).toLongLong();
            if (row < 1 || row > MaxRow)
                return false;
            c.row = int(row);
        } else if (c.absRow && c.col) {
            return false;
        }
        if (c.row == 0 && c.col == 0)
            return false;
        corner = c;
        pos = p;
        return true;
    }

    // Whether two corners make an area: two cells, two columns or two rows.
    static bool pairs(const Corner& a, const Corner& b)
    {
        // So "A1:B2", "B:D" and "3:5" pair, while "A1:B" and "B:3" do not.
        return (a.row && a.col && b.row && b.col) || (!a.row && !b.row) || (!a.col && !b.col);
    }

    bool endsWord(qsizetype pos) const
    {
        // A reference must not run on into a longer word, a call, a sheet prefix or another "$":
        // "LOG10(" is a call, not cell LOG10, and "A1B" is no cell.
        if (pos >= m_text.size())
            return true;
        const QChar c = m_text[pos];
        return !isNameChar(c) && c != QLatin1Char('(') && c != QLatin1Char('!') &&
               c != QLatin1Char('$');
    }

    // A reference at the current position, or null (the position unchanged)
    // when the text there is no reference.
    FormulaNodePtr reference()
    {
        // Works on a local cursor p and moves m_pos only at the end, so a null result leaves the
        // text for numberLiteral or nameOrFunction. A second corner after ":" is taken only when
        // it ends the word and pairs with the first; otherwise p stays before ":" for range() to
        // join, as with "A1:B".
        skipSpace();
        const qsizetype start = m_pos;
        qsizetype p = m_pos;
        QString sheetName;
        QString lastSheetName;
        const bool hasSheet = sheetPrefix(p, sheetName, lastSheetName);
        Corner first;
        if (!corner(p, first))
            return nullptr;
        Corner second = first;
        bool isArea = false;
        if (p < m_text.size() && m_text[p] == QLatin1Char(':')) {
            qsizetype q = p + 1;
            Corner c;
            // "E1:IF(" or "E1:NA(" ends a cell before a function, and
            // "E1:1" a cell before a number, which the range operator
            // joins.
            if (corner(q, c) && endsWord(q) && pairs(first, c)) {
                second = c;
                p = q;
                isArea = true;
            }
        }
        if (!endsWord(p))
            return nullptr;
        // A corner alone must be a full cell: "B" or "3" by itself is no reference and falls
        // through to a name or number.
        const bool wholeCols = isArea && !first.row && !second.row;
        const bool wholeRows = isArea && !first.col && !second.col;
        const bool cells = first.row && first.col && second.row && second.col;
        if (!cells && !wholeCols && !wholeRows)
            return nullptr;
        // Only a plain cell, with no "$", sheet or ":", is offered to the names lookup, with its
        // exact text: "ab2" becomes the name when names knows it, while "$A$2", "Sheet1!A2" or
        // "A1:A2" stay references.
        const bool bare = !hasSheet && !isArea && !first.absRow && !first.absCol;
        if (bare && m_names && m_names(m_text.mid(start, p - start)))
            return nullptr; // the name, read as one

        auto node = makeNode(Kind::Reference);
        FormulaRef& ref = node->ref;
        if (hasSheet)
            setSheets(ref, sheetName, lastSheetName);
        ref.isArea = isArea;
        ref.wholeCols = wholeCols;
        ref.wholeRows = wholeRows;
        // Corners are put in order, absolute flags following their corner: "B5:A1" gives r1 1, r2
        // 5, c1 1, c2 2, with B5's column flag moving to c2. Whole columns span rows 1 to MaxRow,
        // whole rows columns 1 to MaxCol.
        const bool rowsSwapped = second.row && first.row > second.row;
        const bool colsSwapped = second.col && first.col > second.col;
        const Corner& top = rowsSwapped ? second : first;
        const Corner& bottom = rowsSwapped ? first : second;
        const Corner& left = colsSwapped ? second : first;
        const Corner& right = colsSwapped ? first : second;
        ref.r1 = wholeCols ? 1 : top.row;
        ref.r2 = wholeCols ? MaxRow : bottom.row;
        ref.absR1 = top.absRow;
        ref.absR2 = bottom.absRow;
        ref.c1 = wholeRows ? 1 : left.col;
        ref.c2 = wholeRows ? MaxCol : right.col;
        ref.absC1 = left.absCol;
        ref.absC2 = right.absCol;
        m_pos = p;
        return node;
    }

    // The sheet, or span of sheets in the book's order, of a reference; a
    // sheet the book lacks leaves the reference pointing nowhere.
    void setSheets(FormulaRef& ref, const QString& first, const QString& last) const
    {
        // Without a sheets lookup every sheet is unknown. Either name unknown leaves sheet 0,
        // marks the reference invalid and keeps the written text in unknownSheet. A reversed span
        // is put in book order: sheets 9 and 7 give sheet 7, lastSheet 9; a span naming one sheet
        // twice keeps lastSheet 0.
        const auto lookup = [this](const QString& name) { return m_sheets ? m_sheets(name) : 0; };
        ref.sheet = lookup(first);
        const int end = last.isEmpty() ? ref.sheet : lookup(last);
        if (ref.sheet == 0 || end == 0) {
            ref.sheet = 0;
            ref.invalid = true;
            ref.unknownSheet = last.isEmpty() ? first : first + QLatin1Char(':') + last;
            return;
        }
        if (end < ref.sheet)
            ref.lastSheet = std::exchange(ref.sheet, end);
        else if (end > ref.sheet)
            ref.lastSheet = end;
    }

    const QString& m_text;
    const FormulaParser::SheetLookup& m_sheets;
    const FormulaParser::NameLookup& m_names;
    qsizetype m_pos = 0;
    // Mutable because Nested and fail work through a const Parser.
    mutable int m_nesting = 0;
};

} // namespace

FormulaNodePtr FormulaParser::parse(const QString& text, const SheetLookup& sheets, bool allowUnion,
                                    const NameLookup& names)
{
    // Only one leading "=" is removed; an empty or blank body, or one longer than MaxFormulaLength
    // characters, throws before any parsing.
    QString body = text;
    if (body.startsWith(QLatin1Char('=')))
        body = body.mid(1);
    if (body.trimmed().isEmpty())
        throw SheetError(SheetError::BadFormula, QStringLiteral("Empty formula"));
    if (body.size() > MaxFormulaLength)
        throw SheetError(SheetError::BadFormula, QStringLiteral("Formula too long"));
    Parser parser(body, sheets, names);
    return parser.parseAll(allowUnion);
}

bool FormulaParser::sheetNeedsQuotes(const QString& name)
{
    // Every character, the first included, must be a letter, digit, "_" or "."; anything else,
    // such as a blank, a colon or "?", needs quotes.
    if (name.isEmpty() || !isNameStart(name[0]))
        return true;
    for (const QChar c : name) {
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('.'))
            return true;
    }
    // A name that reads as a cell reference ("AB12") needs quotes too.
    return A1Reference::parseArea(name).has_value();
}

} // namespace wexo::sheet
