#pragma once

#include "platform/db/SqlScanner.h"

#include <QList>
#include <QString>
#include <optional>

namespace wexo::tmpl {

// What bounds the work of one call in a template statement on PostgreSQL.
// The server looks for a timeout or a cancel only between the rows it
// works on, never inside one call of a function, and some calls work in
// proportion to the product of two texts' lengths: LIKE, ILIKE and SIMILAR
// TO compare their pattern at every position of their text, strpos and
// position look for their needle so, the trim functions compare every
// character with every character they remove, replace looks for its search
// text. A call with two long texts runs for minutes to days, and neither a
// timeout, a cancel nor the end of the session stops it. So the argument
// that makes such a call long (the pattern, needle, characters, search
// text) must be a constant text of at most PatternLength bytes as written,
// as a LIKE pattern may be on SQLite; and what builds a text of a length
// the statement gives (repeat, a cast that pads to a length) builds at most
// TextLength characters, as every text on SQLite holds.
class PostgresCallBounds
{
public:
    static constexpr int PatternLength = 100;
    static constexpr int TextLength = 32767;

    // What is wrong with the call of the listed function name (as the
    // server reads it) whose "(" stands at open; nothing when its
    // arguments are within the bounds.
    static std::optional<QString> callFault(const QString& sql,
                                            const QList<db::SqlScanner::Token>& tokens,
                                            const QString& name, qsizetype open);

    // What is wrong with the pattern operators (LIKE, ILIKE, SIMILAR TO and
    // the operators spelled with "~") and the padded types (char(n),
    // bit(n)) of the statement; nothing when all are within the bounds.
    static std::optional<QString> operatorFault(const QString& sql,
                                                const QList<db::SqlScanner::Token>& tokens);
};

} // namespace wexo::tmpl
