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
// total is kept as bytes and copied in and out.
struct SumState
{
    unsigned char total[sizeof(Int128)];
    bool any;
    bool overflow;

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

void sumStep(sqlite3_context* context, int, sqlite3_value** arguments)
{
    auto* state = static_cast<SumState*>(sqlite3_aggregate_context(context, sizeof(SumState)));
    if (!state || sqlite3_value_type(arguments[0]) == SQLITE_NULL)
        return;
    state->any = true;
    try {
        state->store(state->load() + amountOf(arguments[0]).raw());
    } catch (const RuntimeError&) {
        state->overflow = true;
    }
}

void sumFinal(sqlite3_context* context)
{
    auto* state = static_cast<SumState*>(sqlite3_aggregate_context(context, 0));
    if (!state || !state->any) {
        sqlite3_result_null(context);
        return;
    }
    const Int128 total = state->load();
    if (state->overflow || total > std::numeric_limits<qint64>::max() ||
        total < std::numeric_limits<qint64>::min()) {
        sqlite3_result_error(context, "integer overflow", -1);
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
    return sqlite3_create_function_v2(handle, "sum", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                      nullptr, sumStep, sumFinal, nullptr) == SQLITE_OK &&
           SqliteTrim::install(handle);
}

} // namespace wexo::db
