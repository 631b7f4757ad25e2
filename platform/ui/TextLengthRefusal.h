#pragma once

#include <QString>

namespace wexo::ui {

// The words in which an editor refuses an entry longer than what it may
// store, the same for each of them: "<holder> holds at most <bound>
// characters; this entry has <length>." The editor adds what the user does
// next.
QString TextLengthRefusal(const QString& holder, qsizetype bound, qsizetype length);

} // namespace wexo::ui
