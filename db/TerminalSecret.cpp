#include "TerminalSecret.h"

#include <csignal>
#include <iostream>
#include <iterator>
#include <termios.h>
#include <unistd.h>

namespace wexo::schema {

namespace {

// The terminal's settings as found, and as they are while the line is read;
// read by the signal handler, so set before it is installed.
termios shown{};
termios hidden{};

void install(int signal, void (*handler)(int))
{
    struct sigaction action
    {
    };
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // A read the stop interrupted goes on when the program does.
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void restoreDefault(int signal)
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Only what is safe in a signal handler: the settings back, then the signal
// again with its default action, which takes effect once the handler has
// returned (the signal is blocked until then).
void giveBackAndEnd(int signal)
{
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
    restoreDefault(signal);
    raise(signal);
}

void giveBackWhileStopped(int signal)
{
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
    restoreDefault(signal);
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, signal);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    raise(signal); // stopped here until continued
    install(signal, giveBackWhileStopped);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
}

// The handlers of the prompt, each put in place unless the signal is
// ignored (as under nohup), and the previous ones put back afterwards.
class PromptHandlers
{
public:
    PromptHandlers()
    {
        for (std::size_t i = 0; i < std::size(Handled); ++i) {
            sigaction(Handled[i].signal, nullptr, &m_previous[i]);
            if (m_previous[i].sa_handler != SIG_IGN)
                install(Handled[i].signal, Handled[i].handler);
        }
    }
    ~PromptHandlers()
    {
        for (std::size_t i = 0; i < std::size(Handled); ++i)
            sigaction(Handled[i].signal, &m_previous[i], nullptr);
    }
    PromptHandlers(const PromptHandlers&) = delete;
    PromptHandlers& operator=(const PromptHandlers&) = delete;

private:
    struct Handler
    {
        int signal;
        void (*handler)(int);
    };
    static constexpr Handler Handled[] = {{SIGINT, giveBackAndEnd},
                                          {SIGQUIT, giveBackAndEnd},
                                          {SIGHUP, giveBackAndEnd},
                                          {SIGTERM, giveBackAndEnd},
                                          {SIGTSTP, giveBackWhileStopped}};
    struct sigaction m_previous[std::size(Handled)]{};
};

} // namespace

std::optional<std::string> TerminalSecret::readLine()
{
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &shown) != 0)
        return std::nullopt;
    hidden = shown;
    hidden.c_lflag &= ~tcflag_t(ECHO);
    std::string line;
    bool read = false;
    {
        const PromptHandlers handlers;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &hidden);
        read = bool(std::getline(std::cin, line));
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &shown);
    }
    if (!read)
        return std::nullopt;
    return line;
}

} // namespace wexo::schema
