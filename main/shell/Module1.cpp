#include "Module1.h"

#include "Progress.h"

#include <QCoreApplication>
#include <QHash>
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
    static const QHash<QString, QString> texts{
        {QStringLiteral("BS1"), QStringLiteral("July 1 Budget (Single Adoption)")},
        {QStringLiteral("BD1"), QStringLiteral("July 1 Budget (Dual Adoption)")},
        {QStringLiteral("BD2"), QStringLiteral("Sept 8 Budget (Dual Adoption)")},
        {QStringLiteral("A"), QStringLiteral("Unaudited Actuals")},
        {QStringLiteral("I1"), QStringLiteral("First Interim")},
        {QStringLiteral("I2"), QStringLiteral("Second Interim")},
        {QStringLiteral("I3"), QStringLiteral("End of Year Projection")},
    };
    return texts.value(Period.trimmed(), QStringLiteral("Unknown Period"));
}

} // namespace wexo::shell
