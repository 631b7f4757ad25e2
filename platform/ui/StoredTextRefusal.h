#pragma once

#include <QString>
#include <QStringView>

namespace wexo::ui {

// The words in which an editor refuses an entry longer than a row holds,
// counted as stored (StoredText), the same for each of them: "<holder>
// holds at most 32,767 characters; this entry has <length>.", the length
// followed by what counts where the entry's quotes or line breaks make it
// longer than what was typed. Empty when the entry fits. The editor adds
// what the user does next.
QString TextLengthRefusal(const QString& holder, QStringView text);

} // namespace wexo::ui
