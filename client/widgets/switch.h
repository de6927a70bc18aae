#pragma once

#include <QAbstractButton>

namespace kitabora {

// An on/off toggle. It draws no text of its own, so it is always built with
// the name assistive technology reads for it.
class Switch : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(const QString& accessibleName, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kitabora
