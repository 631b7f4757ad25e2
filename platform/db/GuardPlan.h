#pragma once

#include <QString>

namespace wexo::db {

// The check of a template statement's plan, read by the program before the
// statement runs. PostgreSQL keeps some hash tables in memory whatever
// their size and never moves them to temporary files: the values of a
// hashed subquery (NOT IN or = ANY over a subquery, hashed on the planner's
// own guess of the rows' size, 32 bytes a built text), the inner rows of a
// hash join (past work_mem its batches stop splitting once they share one
// key) and a hashed set operation. What such a table holds is bounded only
// when it is what the tables hold, so a plan is refused when one would
// hold anything but plain columns of the tables: a value the statement
// builds, an aggregate, a column of a subquery, VALUES or a function.
//
// The plan is the server's EXPLAIN (VERBOSE, COSTS OFF, FORMAT JSON) text,
// which a guard function hands over once the statement is planned under
// its role, no longer than Characters. Walking it here costs the program a
// parse of that text, not the server a copy of each subtree as jsonb.
class GuardPlan
{
public:
    // The longest plan text the guard functions hand over and the program
    // reads: far more than the plan of any statement whose constants the
    // check of its text lets through (each counted where a name copies it),
    // and well within what a desktop spares for one read.
    static constexpr qsizetype Characters = 8 * 1024 * 1024;

    // Why the plan refuses its statement; empty when it may run.
    static QString fault(const QString& plan);

    // What a guard function raises when the plan of a statement is longer
    // than Characters.
    static QString pastCharactersText();
};

} // namespace wexo::db
