#pragma once

#include "DialogService.h"

#include <functional>
#include <memory>

namespace wexo::ui {

// While one lives, every dialog of the program (message and input boxes,
// file, folder and printer dialogs) first runs the given action, then shows
// as it would have. A transaction's writer sets one up so that no box waits
// for the user with the transaction open: the action rolls it back first.
//
//     const ui::DialogPrelude rollBackFirst([&] { connection->AbandonTransaction(); });
//
// Set up and ended in order with the other services installed meanwhile
// (the last one set up ends first).
class DialogPrelude
{
public:
    explicit DialogPrelude(std::function<void()> action);
    ~DialogPrelude();

    DialogPrelude(const DialogPrelude&) = delete;
    DialogPrelude& operator=(const DialogPrelude&) = delete;

private:
    class Service;
    Service* m_service = nullptr;
};

} // namespace wexo::ui
