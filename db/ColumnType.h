#pragma once

namespace wexo::schema {

// Logical column types. Each dialect renders them so that both engines
// compare and sum the stored values alike (see DatabaseSchema).
enum class ColumnType {
    Text,    // codes, names and messages: compared byte by byte
    Integer, // fiscal years, sequences, sheet numbers
    Amount,  // exact to four decimal places
};

} // namespace wexo::schema
