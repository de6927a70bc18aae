#pragma once

#include <QLabel>

namespace kitabora {

// A person's initials in a tinted circle. A label, so its text (the
// initials) is what assistive technology reads.
class Avatar : public QLabel {
    Q_OBJECT
public:
    explicit Avatar(const QString& initials, int diameter = 32, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kitabora
