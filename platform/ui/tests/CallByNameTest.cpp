/*
 * Tests CallByName against a window that carries a read-write Caption, a read-only Count, a
 * dynamic CancelRequested property, invokable methods, a slot, a signal, and named children, one
 * nested inside an unnamed frame. Each test builds its own window, so counts start at zero.
 */
#include "platform/ui/CallByName.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace wexo::ui;

namespace {

// A window shaped like the ones the libraries drive by name.
class Window : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(int Count READ count)

public:
    Window()
    {
        // The cancel button's parent is the frame, not the window, so the lookups below reach
        // grandchildren.
        auto* bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("ProgressBar"));
        auto* frame = new QWidget(this);
        auto* cancel = new QPushButton(frame);
        cancel->setObjectName(QStringLiteral("cmdCancel"));
        setProperty("CancelRequested", false);
    }

    QString caption() const { return windowTitle(); }
    void setCaption(const QString& text) { setWindowTitle(text); }
    int count() const { return m_calls; }

    Q_INVOKABLE void PrintMe() { ++m_calls; }
    Q_INVOKABLE int Add(int a, int b) { return a + b; }
    Q_INVOKABLE QString Join(const QString& a, const QVariant& b)
    {
        return a + QLatin1Char('|') + b.toString();
    }
    Q_INVOKABLE void Fail() { throw std::runtime_error("hook failed"); }

public slots:
    void DebugMenu0() { m_calls += 10; }

signals:
    void Changed();

private:
    int m_calls = 0;
};

} // namespace

TEST(CallByName, InvokesMethodsAndSlotsByName)
{
    Window window;
    EXPECT_TRUE(CallByName::invoke(&window, QStringLiteral("printme")));
    EXPECT_TRUE(CallByName::invoke(&window, QStringLiteral("DEBUGMENU0")));
    // One call from PrintMe plus ten from DebugMenu0.
    EXPECT_EQ(window.count(), 11);

    QVariant result;
    // The string "40" is expected to convert to Add's int parameter: 2 + 40 = 42.
    EXPECT_TRUE(
        CallByName::invoke(&window, QStringLiteral("Add"), {2, QStringLiteral("40")}, &result));
    EXPECT_EQ(result.toInt(), 42);
    EXPECT_TRUE(
        CallByName::invoke(&window, QStringLiteral("join"), {QStringLiteral("a"), 7}, &result));
    EXPECT_EQ(result.toString(), QStringLiteral("a|7"));
}

TEST(CallByName, MissingMembersAreReportedNotThrown)
{
    Window window;
    EXPECT_FALSE(CallByName::invoke(&window, QStringLiteral("NoSuchHook")));
    // Too few arguments for Add fail.
    EXPECT_FALSE(CallByName::invoke(&window, QStringLiteral("Add"), {1}));
    // Changed is a signal, and invoke is expected not to call it.
    EXPECT_FALSE(CallByName::invoke(&window, QStringLiteral("Changed")));
    // With case honoured, "printme" misses PrintMe.
    EXPECT_FALSE(
        CallByName::invoke(&window, QStringLiteral("printme"), {}, nullptr, Qt::CaseSensitive));
    EXPECT_FALSE(CallByName::invoke(nullptr, QStringLiteral("PrintMe")));
    EXPECT_EQ(CallByName::property(&window, QStringLiteral("NoSuchProperty")), std::nullopt);
    EXPECT_FALSE(CallByName::setProperty(&window, QStringLiteral("NoSuchProperty"), 1));
    // Count has no WRITE accessor.
    EXPECT_FALSE(CallByName::setProperty(&window, QStringLiteral("Count"), 1));
    EXPECT_FALSE(CallByName::setProperty(nullptr, QStringLiteral("Caption"), 1));
    EXPECT_EQ(CallByName::child(&window, QStringLiteral("lstForms")), nullptr);
    // A dotted path whose first part names no child fails.
    EXPECT_FALSE(CallByName::setMember(&window, QStringLiteral("nobar.Value"), 5));
    // Zero shows that none of the failed calls ran a method.
    EXPECT_EQ(window.count(), 0);
}

TEST(CallByName, ExceptionOfTheCalledMethodReachesTheCaller)
{
    Window window;
    // The exception is expected to pass through invoke unchanged.
    EXPECT_THROW(CallByName::invoke(&window, QStringLiteral("Fail")), std::runtime_error);
}

TEST(CallByName, DrivesTheProgressContractWithoutRegardToCase)
{
    Window window;
    EXPECT_TRUE(CallByName::setProperty(&window, QStringLiteral("caption"),
                                        QStringLiteral("Recalculating...")));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Recalculating..."));
    // Both parts of "child.property" match without regard to case.
    EXPECT_TRUE(CallByName::setMember(&window, QStringLiteral("progressbar.Value"), 55));
    EXPECT_EQ(window.findChild<QProgressBar*>()->value(), 55);
    EXPECT_TRUE(CallByName::setMember(&window, QStringLiteral("CMDCANCEL.Visible"), false));
    EXPECT_TRUE(window.findChild<QPushButton*>()->isHidden());
    EXPECT_EQ(CallByName::member(&window, QStringLiteral("cmdcancel.visible")), QVariant(false));
    // The dynamic property is found too, whatever case it is asked in.
    EXPECT_EQ(CallByName::property(&window, QStringLiteral("cancelrequested")), QVariant(false));
    EXPECT_TRUE(CallByName::setProperty(&window, QStringLiteral("cancelRequested"), true));
    // The write lands on the existing spelling rather than adding a new property.
    EXPECT_EQ(window.property("CancelRequested"), QVariant(true));
}

TEST(CallByName, ChildSearchHonoursCaseWhenAsked)
{
    Window window;
    EXPECT_NE(CallByName::child(&window, QStringLiteral("cmdcancel")), nullptr);
    EXPECT_EQ(CallByName::child(&window, QStringLiteral("cmdcancel"), Qt::CaseSensitive), nullptr);
    EXPECT_NE(CallByName::child(&window, QStringLiteral("cmdCancel"), Qt::CaseSensitive), nullptr);
}

#include "CallByNameTest.moc"
