#pragma once

class QTextEdit;
class QWidget;

namespace wexo::ui {

// Prints a log box's plain text after the printer dialog: an empty line,
// then the selected text when the box has a selection (the dialog offers it
// preset), else the whole text. With followChoice the dialog's own choice
// between all and the selection decides; without it a selection always
// prints alone. Nothing is printed, and nothing said, when the user cancels
// the dialog; a printout that could not be made is said, with its file and
// the reason (a PDF file is written whole or not at all).
void PrintLog(const QTextEdit& box, bool followChoice, QWidget* parent);

} // namespace wexo::ui
