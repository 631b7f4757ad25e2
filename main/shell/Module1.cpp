#include "Module1.h"

#include "Progress.h"
#include "util/WexoUtilities.h"

#include <QCoreApplication>
#include <QPointer>

namespace wexo::shell {

namespace {

QPointer<Progress>& sharedProgress()
{
    static QPointer<Progress> window;
    return window;
}

} // namespace

AppState& Module1::state()
{
    static AppState state;
    return state;
}

Progress& Module1::progress()
{
    QPointer<Progress>& window = sharedProgress();
    if (!window) {
        window = new Progress;
        // A window without a parent would outlive the application object.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [] { unloadProgress(); });
    }
    return *window;
}

bool Module1::progressLoaded()
{
    return !sharedProgress().isNull();
}

void Module1::unloadProgress()
{
    delete sharedProgress().data();
}

QString Module1::PeriodDesc(const QString& Period)
{
    return WexoUtilities::PeriodDesc(Period.trimmed());
}

} // namespace wexo::shell
