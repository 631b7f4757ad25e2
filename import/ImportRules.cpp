#include "ImportRules.h"

#include "platform/base/ElementNumber.h"
#include "platform/base/StoredText.h"

#include <algorithm>
#include <iterator>

namespace wexo::importrules {

namespace {

// What an item of a detail holds.
enum class ItemKind {
    Text,
    ElementValue,    // a text whose numbers a stored element value may hold
    LedgerAmount,    // an amount, or the format's null
    OptionalAmount,  // an amount, or empty
    OptionalInteger, // a whole number of the 32-bit range, or empty
};

struct ItemRule
{
    const char* name;
    int width;
    ItemKind kind = ItemKind::Text;
};

// The widest amount text: a sign, fifteen digits with their commas and
// four decimals, with room for blanks around it.
constexpr int AmountWidth = 40;

// The longest text the program stores in a row (a form's cell, a template's
// write, an explanation): whatever it stores, its export writes and its
// import takes back. An item of a file is that text as stored, its quotes
// already the four characters they are stored as and its line breaks the
// two of "^^", so its own length is the length every editor counts.
constexpr int StoredTextWidth = int(StoredText::Bound);

// The items of each kind of detail, in their order, with their columns'
// widths. Codes and keys are short; texts people write (element values,
// explanations, check messages) get room.
const ItemRule LedgerItems[] = {
    {"Account", 19},
    {"Amount", AmountWidth, ItemKind::LedgerAmount},
    {"Import flag", 1},
};
const ItemRule ElementItems[] = {
    {"Element code", 100},
    {"Element value", StoredTextWidth, ItemKind::ElementValue},
};
const ItemRule ExplanationItems[] = {
    {"TRCID", 30}, {"Parm1", 100}, {"Parm2", 100}, {"Parm3", 100}, {"Explanation", StoredTextWidth},
};
const ItemRule CheckLogItems[] = {
    {"TRCID", 30},
    {"Parm1", 100},
    {"Parm2", 100},
    {"Parm3", 100},
    {"Parm1Description", 255},
    {"Parm2Description", 255},
    {"Parm3Description", 255},
    {"ErrorMessage", StoredTextWidth},
    {"OriginalSeverity", 2},
    {"CurrentSeverity", 2},
    {"Value1", 255},
    {"Value2", 255},
    {"ExpTransUse", 255},
    {"Difference", AmountWidth, ItemKind::OptionalAmount},
    {"Percentage", AmountWidth, ItemKind::OptionalAmount},
    {"Sequence", 11, ItemKind::OptionalInteger},
};
// The official blocks' label and value rows are logged, never stored.
const ItemRule OfficialItems[] = {
    {"Label", 40},
    {"Value", 40},
};

struct DetailRules
{
    const char* groupType;
    const ItemRule* items;
    qsizetype count;
    // Items a detail of the group must have.
    qsizetype required;
};

const DetailRules Details[] = {
    {"WEXO", LedgerItems, std::size(LedgerItems), 2},
    {"ELEMENT", ElementItems, std::size(ElementItems), 2},
    {"EXPL", ExplanationItems, std::size(ExplanationItems), 5},
    {"TRCLOG", CheckLogItems, std::size(CheckLogItems), 16},
    {"OFFICIAL", OfficialItems, std::size(OfficialItems), 2},
    {"OFFICIALEND", OfficialItems, std::size(OfficialItems), 2},
};

const DetailRules* rulesOf(const QString& groupType)
{
    for (const DetailRules& rules : Details) {
        if (groupType == QLatin1String(rules.groupType))
            return &rules;
    }
    return nullptr;
}

bool isDecimal(QStringView text)
{
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    qsizetype digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        if (text[i] == u'.' && !point)
            point = true;
        else if (text[i] >= u'0' && text[i] <= u'9')
            ++digits;
        else
            return false;
    }
    return digits > 0;
}

// Why an item does not hold what its column takes, or empty.
QString itemRefusal(const ItemRule& rule, const QString& item)
{
    const QString name = QString::fromLatin1(rule.name);
    if (item.size() > rule.width)
        return QStringLiteral("%1 holds %2 characters, more than the %3 of its column: \"%4\"")
            .arg(name)
            .arg(item.size())
            .arg(rule.width)
            .arg(excerpt(item));
    switch (rule.kind) {
    case ItemKind::Text:
        return {};
    case ItemKind::ElementValue:
        if (const QString past = ElementNumber::pastBound(item); !past.isEmpty())
            return QStringLiteral("%1 holds %2: \"%3\"").arg(name, past, excerpt(item));
        return {};
    case ItemKind::LedgerAmount:
        if (ledgerAmount(item))
            return {};
        break;
    case ItemKind::OptionalAmount:
        if (item.trimmed().isEmpty() || fileAmount(item))
            return {};
        break;
    case ItemKind::OptionalInteger: {
        bool whole = false;
        item.trimmed().toInt(&whole);
        if (item.trimmed().isEmpty() || whole)
            return {};
        return QStringLiteral("%1 is not a whole number: \"%2\"").arg(name, excerpt(item));
    }
    }
    return QStringLiteral("%1 is not a number within the amount range: \"%2\"")
        .arg(name, excerpt(item));
}

} // namespace

std::optional<Currency> fileAmount(QStringView text)
{
    if (text.size() > AmountWidth)
        return std::nullopt;
    QString digits = text.toString();
    digits.remove(u',');
    const QStringView number = QStringView(digits).trimmed();
    if (!isDecimal(number))
        return std::nullopt;
    return Currency::tryParse(number);
}

std::optional<Currency> ledgerAmount(QStringView text)
{
    if (text == QLatin1String("#NULL#"))
        return Currency();
    return fileAmount(text);
}

QString detailRefusal(const QString& groupType, const QStringList& tokens)
{
    const DetailRules* rules = rulesOf(groupType);
    if (!rules)
        return {};
    if (tokens.size() < rules->required)
        return QStringLiteral("The %1 detail has %2 items, not the %3 it is written from")
            .arg(groupType)
            .arg(tokens.size())
            .arg(rules->required);
    const qsizetype count = std::min(rules->count, tokens.size());
    for (qsizetype i = 0; i < count; ++i) {
        const QString refusal = itemRefusal(rules->items[i], tokens[i]);
        if (!refusal.isEmpty())
            return refusal;
    }
    return {};
}

qsizetype longestRecord()
{
    // Each item may have every quote doubled, within its own two quotes,
    // and a comma after it.
    qsizetype longest = 0;
    for (const DetailRules& rules : Details) {
        qsizetype length = 0;
        for (qsizetype i = 0; i < rules.count; ++i)
            length += 2 * rules.items[i].width + 3;
        longest = std::max(longest, length);
    }
    return longest;
}

QString countyLEAText(const QString& code)
{
    const QString padded = code.leftJustified(7);
    return padded.left(2) + QLatin1Char('-') + padded.mid(2);
}

QString excerpt(QStringView text)
{
    constexpr qsizetype Shown = 60;
    if (text.size() <= Shown)
        return text.toString();
    return text.left(Shown).toString() + QStringLiteral("...");
}

bool isSkippedBudgetFund(const QString& colCode, const QString& fund)
{
    static const QStringList funds = {"76", "95", "96", "97"};
    return colCode == QStringLiteral("BB") && funds.contains(fund);
}

bool isSkippedBalanceSheet(const QString& colCode, const QString& object)
{
    return object >= QStringLiteral("9100") && object <= QStringLiteral("9699") &&
           (colCode == QStringLiteral("BB") || colCode.startsWith(QLatin1Char('I')));
}

bool isReservedElement(const QString& code)
{
    // The element writer takes a code in any letter case for the stored row
    // of that code, so a reserved code is one in any letter case too.
    const QString trimmed = code.trimmed();
    return trimmed.endsWith(QStringLiteral(".LOCKED"), Qt::CaseInsensitive) ||
           trimmed.compare(QStringLiteral("TRC.VALID"), Qt::CaseInsensitive) == 0;
}

bool isPeriod(const QString& period)
{
    static const QStringList periods = {"BS1", "BD1", "BD2", "A", "I1", "I2", "I3"};
    return periods.contains(period);
}

bool isColCode(const QString& colCode)
{
    static const QStringList colCodes = {"BB", "BE", "BA", "IO", "IB", "IA", "IP"};
    return colCodes.contains(colCode);
}

QString elementPrefix(const QString& code)
{
    const qsizetype dot = code.indexOf(QLatin1Char('.'));
    return dot > 0 ? code.left(dot + 1) : code;
}

QString recalculationList(const QStringList& ledgerKeys)
{
    QString list;
    for (const QString& key : ledgerKeys) {
        const QString item = key.mid(0, 8).trimmed() + QLatin1Char(',') + key.mid(8, 4).trimmed() +
                             QLatin1Char(',') + key.mid(12, 4).trimmed() + QLatin1Char(',') +
                             key.mid(16, 4).trimmed();
        if (!list.contains(item))
            list += item + QLatin1Char(';');
    }
    return list;
}

} // namespace wexo::importrules
