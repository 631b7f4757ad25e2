#include "SqliteFunctions.h"

#include "Currency.h"
#include "RuntimeError.h"
#include "SqliteTrim.h"

#include <QString>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace wexo::db {

namespace {

__extension__ typedef __int128 Int128;

// SQLite hands out aggregate memory aligned to 8 bytes only: the 128-bit
// total is kept as bytes and copied in and out. As a window function the sum
// also takes values out again as its frame moves, so it counts the values it
// holds and those of them that no amount can be, instead of flags.
struct SumState
{
    unsigned char total[sizeof(Int128)];
    qint64 values;
    qint64 outOfRange;

    Int128 load() const
    {
        Int128 value;
        std::memcpy(&value, total, sizeof value);
        return value;
    }
    void store(Int128 value) { std::memcpy(total, &value, sizeof value); }
};

Currency amountOf(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return Currency::fromInteger(sqlite3_value_int64(value));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        if (const auto parsed = Currency::tryParse(QString::fromUtf8(text)))
            return *parsed;
        return Currency::fromDouble(sqlite3_value_double(value));
    }
    default:
        return Currency::fromDouble(sqlite3_value_double(value));
    }
}

// Adds the value to the state (sign 1) or takes it out again (sign -1).
void count(sqlite3_context* context, sqlite3_value* value, int sign)
{
    auto* state = static_cast<SumState*>(sqlite3_aggregate_context(context, sizeof(SumState)));
    if (!state || sqlite3_value_type(value) == SQLITE_NULL)
        return;
    state->values += sign;
    try {
        state->store(state->load() + sign * Int128(amountOf(value).raw()));
    } catch (const RuntimeError&) {
        state->outOfRange += sign;
    }
}

void sumStep(sqlite3_context* context, int, sqlite3_value** arguments)
{
    count(context, arguments[0], 1);
}

void sumInverse(sqlite3_context* context, int, sqlite3_value** arguments)
{
    count(context, arguments[0], -1);
}

void sumValue(sqlite3_context* context)
{
    auto* state = static_cast<SumState*>(sqlite3_aggregate_context(context, 0));
    if (!state || state->values == 0) {
        sqlite3_result_null(context);
        return;
    }
    const Int128 total = state->load();
    if (state->outOfRange != 0 || total > std::numeric_limits<qint64>::max() ||
        total < std::numeric_limits<qint64>::min()) {
        sqlite3_result_error(context,
                             "sum() adds amounts exactly to four decimals, and a value or the "
                             "total lies outside the range of an amount, from "
                             "-922,337,203,685,477.5808 to 922,337,203,685,477.5807",
                             -1);
        return;
    }
    const auto raw = static_cast<qint64>(total);
    if (raw % Currency::Scale == 0)
        sqlite3_result_int64(context, raw / Currency::Scale);
    else
        sqlite3_result_double(context, Currency::fromRaw(raw).toDouble());
}

} // namespace

bool SqliteFunctions::install(sqlite3* handle)
{
    return sqlite3_create_window_function(handle, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                          nullptr, sumStep, sumValue, sumValue, sumInverse,
                                          nullptr) == SQLITE_OK &&
           SqliteTrim::install(handle);
}

} // namespace wexo::db
