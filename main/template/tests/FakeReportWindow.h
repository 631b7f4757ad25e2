#pragma once

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStringList>
#include <QWidget>
#include <functional>

namespace wexo::tmpl::test {

// A report window as the engine sees it: the named buttons, slider and label,
// and the three set-up hooks, which record their calls and may run a test's
// action.
class FakeReportWindow : public QWidget
{
    Q_OBJECT

public:
    FakeReportWindow()
    {
        for (const char* name :
             {"cmdPrint", "cmdApply", "cmdCancel", "cmdInsertRow", "cmdInsertCol"}) {
            auto* button = new QPushButton(this);
            button->setObjectName(QString::fromLatin1(name));
        }
        auto* slider = new QSlider(this);
        slider->setObjectName(QStringLiteral("ViewSlider"));
        slider->setRange(20, 200);
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("lblViewSize"));
    }

    QWidget* control(const char* name) const
    {
        return findChild<QWidget*>(QString::fromLatin1(name));
    }

    Q_INVOKABLE void LoadBookCustomPreSetup() { hook(QStringLiteral("Pre"), pre); }
    Q_INVOKABLE void LoadBookCustomMidSetup() { hook(QStringLiteral("Mid"), mid); }
    Q_INVOKABLE void LoadBookCustomPostSetup() { hook(QStringLiteral("Post"), post); }

    QStringList calls;
    std::function<void()> pre;
    std::function<void()> mid;
    std::function<void()> post;
    bool closed = false;

protected:
    void closeEvent(QCloseEvent*) override { closed = true; }

private:
    void hook(const QString& name, const std::function<void()>& action)
    {
        calls << name;
        if (action)
            action();
    }
};

} // namespace wexo::tmpl::test
