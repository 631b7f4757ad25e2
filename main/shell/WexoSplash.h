#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class WexoSplash;
}

namespace wexo::shell {

class AppState;

// The window that covers start-up. The user may dismiss it early with any key
// or a click on its frame; it then frees itself.
class WexoSplash : public QWidget
{
    Q_OBJECT

public:
    explicit WexoSplash(const AppState& state, QWidget* parent = nullptr);
    ~WexoSplash() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::WexoSplash> ui;
};

} // namespace wexo::shell
