#pragma once

#include <optional>
#include <string>

namespace wexo::schema {

// A line typed on the terminal of standard input without being shown. The
// terminal gets its settings back on every way out: the line typed, the end
// of input, and a signal that ends the program (Ctrl-C, Ctrl-\, a hang-up, a
// kill), which then ends it as it would have; Ctrl-Z shows the typing again
// while the program is stopped and hides it when it goes on.
class TerminalSecret
{
public:
    // Nothing when standard input is no terminal or nothing could be read.
    static std::optional<std::string> readLine();
};

} // namespace wexo::schema
