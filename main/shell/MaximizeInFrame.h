#pragma once

class QWidget;

namespace wexo::shell {

// Maximizes the main window's frame around a child window, the first time
// the child is shown in it; a window shown on its own is left as it is.
// Returns whether the child has now been shown.
bool maximizeInFrame(QWidget* child, bool shownBefore);

} // namespace wexo::shell
