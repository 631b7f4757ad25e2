#pragma once

class QSize;
class QWidget;

namespace wexo::shell {

// Grows a child window to at least the given size of its own, so that what
// it shows fits: inside the main window its frame grows with it, never past
// the area the frames lie in, and moves back as far as it must to stay in
// it. A size the window has already is kept; a window shown on its own
// grows as it is.
void growInFrame(QWidget* child, const QSize& wanted);

} // namespace wexo::shell
