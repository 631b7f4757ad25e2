#pragma once

#include <QLabel>

namespace wexo::ui {

// A one-line label for values of any length (a folder, a connection string,
// a user name): it asks its layout for little room, shows as much of the
// text as fits with an ellipsis in the middle, and offers the whole text as
// its tooltip while it is cut. text() is always the whole text, so a window
// never grows because a value is long.
class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The text as it is drawn in the label's present width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace wexo::ui
