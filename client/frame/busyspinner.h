#pragma once

#include <QWidget>

class QVariantAnimation;

namespace kitabora {

// A small circular activity indicator. Assistive technology reads it by its
// accessible name ("Loading" unless the caller names it otherwise).
class BusySpinner : public QWidget {
    Q_OBJECT
public:
    explicit BusySpinner(int diameter = 32, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    int m_angle = 0;
    QVariantAnimation* m_spin;
};

} // namespace kitabora
