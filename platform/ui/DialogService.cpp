#include "DialogService.h"

#include "QtDialogService.h"

namespace wexo::ui {

namespace {

// The service a test (or a special host) installed; null means the Qt dialogs.
std::unique_ptr<DialogService>& installed()
{
    static std::unique_ptr<DialogService> service;
    return service;
}

} // namespace

DialogService& DialogService::instance()
{
    if (auto& service = installed()) {
        return *service;
    }
    static QtDialogService qtDialogs;
    return qtDialogs;
}

std::unique_ptr<DialogService> DialogService::install(std::unique_ptr<DialogService> service)
{
    std::swap(installed(), service);
    return service;
}

QStringList DialogService::openFiles(const QString& title, const QString& folder,
                                     const QString& filter, QWidget* parent)
{
    const QString file = openFile(title, folder, filter, parent);
    return file.isEmpty() ? QStringList() : QStringList{file};
}

} // namespace wexo::ui
