#include "main/shell/WexoSplash.h"

#include "main/shell/AppState.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace wexo::shell;

namespace {

QString labelText(QWidget* window, const char* name)
{
    auto* label = window->findChild<QLabel*>(QLatin1String(name));
    // A label the window lacks gives "<missing>", so a failed lookup shows in the assertion's
    // message instead of dereferencing null.
    return label ? label->text() : QStringLiteral("<missing>");
}

AppState programState()
{
    AppState state;
    state.AppTitle = QStringLiteral("WEXOSUITE");
    state.AppVersion = QStringLiteral("1.2.3");
    return state;
}

} // namespace

TEST(WexoSplash, ShowsTitleVersionAndCopyrightYear)
{
    auto* splash = new WexoSplash(programState());
    EXPECT_EQ(labelText(splash, "lblProductName"), QStringLiteral("WEXOSUITE"));
    EXPECT_EQ(labelText(splash, "lblVersion"), QStringLiteral("Version 1.2.3"));
    EXPECT_TRUE(labelText(splash, "lblCopyright").endsWith(QStringLiteral("2003")));
    delete splash;
}

TEST(WexoSplash, AKeyOrAClickOnTheFrameDismissesIt)
{
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "key" : "click");
        QPointer<WexoSplash> splash = new WexoSplash(programState());
        splash->show();
        if (byKey)
            QTest::keyClick(splash, Qt::Key_Space);
        else
            QTest::mouseClick(splash->findChild<QWidget*>(QStringLiteral("Frame1")),
                              Qt::LeftButton);
        EXPECT_FALSE(splash->isVisible());
        // Delivers the posted deferred deletions; the QPointer reads null afterwards only if
        // dismissing the splash queued its deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(splash.isNull());
    }
}
