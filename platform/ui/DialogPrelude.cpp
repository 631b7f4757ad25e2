#include "DialogPrelude.h"

#include <QRect>

namespace wexo::ui {

// The service in force while the prelude lives: runs the action, then hands
// the dialog to the service it replaced.
class DialogPrelude::Service : public DialogService
{
public:
    explicit Service(std::function<void()> action) : m_action(std::move(action)) {}

    std::unique_ptr<DialogService> previous;

    // The prelude ended while a later service was still in force: its
    // action's objects are gone, and the service only hands dialogs on.
    void disarm() { m_action = nullptr; }

    Answer message(const QString& title, const QString& text, Buttons buttons, Icon icon,
                   QWidget* parent) override
    {
        return inner().message(title, text, buttons, icon, parent);
    }
    std::optional<QString> input(const QString& title, const QString& prompt,
                                 const QString& defaultText, QWidget* parent) override
    {
        return inner().input(title, prompt, defaultText, parent);
    }
    std::optional<QString> secretInput(const QString& title, const QString& prompt,
                                       const QString& defaultText, const SecretSpan& secret,
                                       QWidget* parent) override
    {
        return inner().secretInput(title, prompt, defaultText, secret, parent);
    }
    std::optional<Login> login(const QString& title, const QString& prompt, const QString& user,
                               QWidget* parent) override
    {
        return inner().login(title, prompt, user, parent);
    }
    QString openFile(const QString& title, const QString& folder, const QString& filter,
                     QWidget* parent) override
    {
        return inner().openFile(title, folder, filter, parent);
    }
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter,
                          QWidget* parent) override
    {
        return inner().openFiles(title, folder, filter, parent);
    }
    QString saveFile(const QString& title, const QString& folder, const QString& filter,
                     QWidget* parent) override
    {
        return inner().saveFile(title, folder, filter, parent);
    }
    QString folder(const QString& title, const QString& start, QWidget* parent) override
    {
        return inner().folder(title, start, parent);
    }
    bool print(QPrinter& printer, QWidget* parent, bool offerSelection) override
    {
        return inner().print(printer, parent, offerSelection);
    }
    // A notice waits for nothing: it is shown without the action.
    void notice(const QString& title, const QString& text, Icon icon, QWidget* beside,
                const QRect& at) override
    {
        handedOn().notice(title, text, icon, beside, at);
    }

private:
    // The service that shows a dialog, once the action has run (before each
    // dialog).
    DialogService& inner()
    {
        if (m_action)
            m_action();
        return handedOn();
    }
    // The service the prelude replaced (the program's own when none was
    // installed).
    DialogService& handedOn()
    {
        if (previous)
            return *previous;
        // Installed again for the moment of the call, the default service
        // is what instance() gives.
        auto self = DialogService::install(nullptr);
        DialogService& fallback = DialogService::instance();
        DialogService::install(std::move(self));
        return fallback;
    }

    std::function<void()> m_action;
};

DialogPrelude::DialogPrelude(std::function<void()> action)
{
    auto service = std::make_unique<Service>(std::move(action));
    m_service = service.get();
    m_service->previous = DialogService::install(std::move(service));
}

DialogPrelude::~DialogPrelude()
{
    std::unique_ptr<DialogService> mine = DialogService::install(nullptr);
    if (mine.get() == m_service) {
        DialogService::install(std::move(m_service->previous));
        return;
    }
    // Another service was installed after the prelude and is still in
    // force: it stays, and the prelude's own only hands dialogs on when it
    // comes back.
    m_service->disarm();
    DialogService::install(std::move(mine));
}

} // namespace wexo::ui
