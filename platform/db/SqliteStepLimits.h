#pragma once

#include "DbError.h"

#include <QList>

struct sqlite3;

namespace wexo::db {

// Bounds the work of one step of the statements that come from outside the
// program, while they run. The timer that stops a statement past the
// command timeout looks at the clock between the steps of the library's
// virtual machine, and a single step that calls a function on long texts
// can work for minutes: LIKE and GLOB compare their pattern at every
// position of their text, trim compares every character of its text with
// every character it removes. Such work grows with the product of two
// lengths, and the library's own limits bound both: the length of a LIKE or
// GLOB pattern, and the length of any text or blob a statement builds,
// binds or reads (a longer one fails as "string or blob too big"). With
// them one call of such a function takes well under a second.
//
// The timer never looks between the calls of one row either, so the
// number of calls a row can make is bounded too: the length of the
// statement's program, and the memory the library may take while the
// statement is prepared and run. The library copies the expression of a
// subquery's column into every place that names it, and a chain of a few
// dozen subqueries that each name the one before twice builds millions of
// copies, gigabytes and seconds in the preparation alone, where no timer
// runs; the memory bound makes that fail at once as "out of memory".
//
// Sorts, DISTINCT, materialized subqueries and temporary tables go to
// hidden temporary files on disk by default, which a statement could fill
// at hundreds of megabytes a second until the disk was full: while the
// limits hold they stay in memory (temp_store MEMORY), under the memory
// bound, and fail as "out of memory" past it.
//
// The limits hold while an object lives; the handle's own come back when it
// goes.
class SqliteStepLimits
{
public:
    // Bytes of a text or blob: as many as a cell of a sheet holds
    // characters. instr and replace, whose work grows with the product of
    // their texts' lengths, take at most a few milliseconds a call (trim is
    // SqliteTrim's, whose work does not).
    static constexpr int TextLength = 32767;
    // Bytes of a LIKE or GLOB pattern: a call takes at most a few
    // milliseconds (30 with a thousand bytes).
    static constexpr int PatternLength = 100;
    // Instructions of the statement's program: a few hundred calls of a
    // function in one row at most (each call takes a few instructions), so
    // a row of the slowest calls the other limits allow ends within two
    // seconds. A template statement's program is a few dozen to a few
    // hundred instructions.
    static constexpr int ProgramLength = 2000;
    // Bytes the library may take beyond what it held before: far more than
    // a page cache of the program's sizes, a sort and a template
    // statement's program need. The bound holds for the whole process,
    // which runs one statement at a time.
    static constexpr long long MemoryBudget = 64LL * 1024 * 1024;

    explicit SqliteStepLimits(sqlite3* handle);
    ~SqliteStepLimits();
    SqliteStepLimits(const SqliteStepLimits&) = delete;
    SqliteStepLimits& operator=(const SqliteStepLimits&) = delete;

    // Says of each entry that the limits caused, while they hold on handle,
    // which limit the statement met.
    static void describe(sqlite3* handle, QList<DbError>& errors);

    // Whether temporary storage is in memory. The library refuses to change
    // it inside a transaction once a temporary table was made (the program
    // makes none); then no statement from outside may run.
    bool tempStoreInMemory() const { return m_tempStoreSet; }
    static DbError tempStoreError();

private:
    sqlite3* m_handle;
    int m_textLength;
    int m_patternLength;
    int m_programLength;
    long long m_heapLimit;
    int m_tempStore;
    bool m_tempStoreSet;
};

} // namespace wexo::db
