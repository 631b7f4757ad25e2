/*
 * Sums the rows of a grouped ledger read per fund and resource before they enter a LedgerDataSet.
 * add takes one read row at a time: written objects are kept per object and account, their sources
 * per object, flows and other reserves as two totals, and every row is counted. fill then hands
 * each group to addStored, parts in sorted order and then one row for everything else. add answers
 * false and keeps an error text on an amount it cannot read.
 */
#include "LedgerRowSums.h"

#include "LedgerDataSet.h"
#include "platform/base/RuntimeError.h"
#include "platform/db/FieldView.h"
#include "platform/db/ReadStatement.h"
#include "platform/db/SqlText.h"

#include <QVariant>
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

namespace wexo {

namespace {

using namespace std::string_view_literals;

// The objects whose rows are kept by account (what the recalculation writes)
// or summed by object (the sources of its reserve copies).
constexpr std::array<std::string_view, 9> PartObjects{
    "9711"sv, "9712"sv, "9713"sv, "9791"sv, "979Z"sv, "9790"sv, "9130"sv, "9320"sv, "9330"sv};
constexpr std::array<std::string_view, 6> OtherReserveObjects{"9719"sv, "9730"sv, "9740"sv,
                                                              "9770"sv, "9775"sv, "9780"sv};

std::string_view viewOf(QByteArrayView bytes)
{
    return {bytes.data(), std::size_t(bytes.size())};
}

bool isOneOf(std::string_view object, const auto& objects)
{
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// Whether the object's amount adds to the flows (beginning-balance
// adjustments and revenues), is taken from them (expenditures), or neither;
// the ranges are compared as texts, as the database compares them.
int flowSign(std::string_view object)
{
    // As texts, 8500 and also 80001 fall between 8000 and 8999 and add; 9793 and 9795 add, other
    // codes starting with 9 give 0.
    if (object == "9793"sv || object == "9795"sv || (object >= "8000"sv && object <= "8999"sv))
        return 1;
    if (object >= "1000"sv && object <= "7999"sv)
        return -1;
    return 0;
}

// The text of a code column as the grouped read gives it: a number the
// column holds for some reason reads as its text.
QByteArrayView textOf(const db::FieldView& field, QByteArray& room)
{
    // Converted numbers are kept in room so the returned view stays valid; the caller keeps room
    // alive as long as it uses the view.
    switch (field.kind) {
    case db::FieldView::Kind::Null:
        return {};
    case db::FieldView::Kind::Text:
        return field.text;
    case db::FieldView::Kind::Integer:
        room = QByteArray::number(field.integer);
        return room;
    case db::FieldView::Kind::Real:
        room = db::ValueText(QVariant(field.real)).toUtf8();
        return room;
    }
    return {};
}

// Empty for a Null amount; throws RuntimeError when the amount does not fit.
std::optional<Currency> amountOf(const db::FieldView& field, bool& valid)
{
    // Null yields no amount with valid left true; only text that does not parse sets valid false.
    valid = true;
    switch (field.kind) {
    case db::FieldView::Kind::Null:
        return std::nullopt;
    case db::FieldView::Kind::Integer:
        return Currency::fromInteger(field.integer);
    case db::FieldView::Kind::Real:
        return Currency::fromDouble(field.real);
    case db::FieldView::Kind::Text:
        if (const auto parsed = Currency::tryParse(QString::fromUtf8(field.text)))
            return parsed;
        break;
    }
    valid = false;
    return std::nullopt;
}

} // namespace

LedgerRowSums::Group& LedgerRowSums::group(QByteArrayView fund, QByteArrayView resource)
{
    // The last group is reused while consecutive rows share fund and resource, sparing a lookup
    // per row.
    if (m_last && m_lastKey.first == fund && m_lastKey.second == resource)
        return *m_last;
    m_lastKey = {fund.toByteArray(), resource.toByteArray()};
    m_last = &m_groups[m_lastKey];
    return *m_last;
}

bool LedgerRowSums::fail(const QString& why)
{
    m_error = why;
    return false;
}

bool LedgerRowSums::add(const db::ReadStatement& row)
{
    const auto field = [&row](Column column) { return row.field(int(column)); };
    QByteArray fundRoom;
    QByteArray resourceRoom;
    QByteArray objectRoom;
    Group& g =
        group(textOf(field(Column::Fund), fundRoom), textOf(field(Column::Resource), resourceRoom));
    const std::string_view code = viewOf(textOf(field(Column::Object), objectRoom));
    // Each row is counted, whether its amount is null, read or rejected.
    ++g.rows;
    const db::FieldView amount = field(Column::Amount);
    bool valid = true;
    try {
        const std::optional<Currency> value = amountOf(amount, valid);
        if (!valid) {
            // Only a text amount can be invalid, so amount.text holds what was read.
            return fail(QStringLiteral("The ledger amount \"%1\" is not an amount")
                            .arg(QString::fromUtf8(amount.text)));
        }
        // The first-character test skips the search for most codes; parts keep null amounts in
        // their row count, flows ignore them.
        if (code.starts_with('9') && isOneOf(code, PartObjects))
            addPart(g, code, value, row);
        else if (value)
            addFlow(g, code, *value);
    } catch (const RuntimeError&) {
        // A RuntimeError thrown in this block is reported with m_lastKey, the group this row was
        // just added to.
        return fail(
            QStringLiteral("The ledger sum of fund %1, resource %2 is not an amount")
                .arg(QString::fromUtf8(m_lastKey.first), QString::fromUtf8(m_lastKey.second)));
    }
    return true;
}

void LedgerRowSums::addPart(Group& g, std::string_view code, std::optional<Currency> value,
                            const db::ReadStatement& row)
{
    const auto field = [&row](Column column) { return row.field(int(column)); };
    QByteArray accountRoom;
    // Codes below 97, the sources 9130, 9320 and 9330, are merged per object with no account; the
    // written 97xx objects are kept apart per account.
    const QByteArray account =
        code < "97"sv ? QByteArray() : textOf(field(Column::Account), accountRoom).toByteArray();
    auto part = std::find_if(g.parts.begin(), g.parts.end(), [&](const Part& p) {
        return viewOf(p.object) == code && p.account == account;
    });
    if (part == g.parts.end()) {
        part = g.parts.insert(g.parts.end(), Part{});
        part->object = QByteArray(code.data(), qsizetype(code.size()));
        part->account = account;
    }
    ++part->rows;
    if (value)
        part->total += *value;
    const db::FieldView flag = field(Column::Flag);
    QByteArray flagRoom;
    const QByteArrayView flagText = textOf(flag, flagRoom);
    // Keeps the greatest flag text among the part's rows, null flags aside; starting empty, any
    // flag wins, and A then C leaves C.
    if (!flag.isNull() && viewOf(flagText) > viewOf(part->flag))
        part->flag = flagText.toByteArray();
}

void LedgerRowSums::addFlow(Group& g, std::string_view code, Currency value)
{
    // Expenditures subtract; codes that are neither flows nor other reserves add nothing but were
    // already counted in g.rows.
    if (const int sign = flowSign(code))
        g.flows += sign > 0 ? value : -value;
    else if (code.starts_with('9') && isOneOf(code, OtherReserveObjects))
        g.reserves += value;
}

void LedgerRowSums::fill(LedgerDataSet& dataSet) const
{
    for (const auto& [key, g] : m_groups) {
        const QString fund = QString::fromUtf8(key.first);
        const QString resource = QString::fromUtf8(key.second);
        // Sorting a copy by object then account makes the order of addStored calls independent of
        // the read order.
        QList<Part> parts = g.parts;
        std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
            return std::pair(viewOf(a.object), viewOf(a.account)) <
                   std::pair(viewOf(b.object), viewOf(b.account));
        });
        int partRows = 0;
        for (const Part& part : parts) {
            partRows += part.rows;
            dataSet.addStored(fund, resource, QString::fromUtf8(part.object),
                              QString::fromUtf8(part.account), part.total, Currency(), part.rows,
                              QString::fromUtf8(part.flag));
        }
        // The rows in no part go in with an empty part, which addStored adds to flows, other
        // reserves and otherRows.
        dataSet.addStored(fund, resource, QString(), QString(), g.flows, g.reserves,
                          g.rows - partRows, QString());
    }
}

} // namespace wexo
