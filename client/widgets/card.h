#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace kitabora {

// A white panel with a thin border and rounded corners, an optional title
// row (title left, header widgets right) and a body.
class Card : public QFrame {
    Q_OBJECT
public:
    explicit Card(const QString& title = {}, QWidget* parent = nullptr);

    QVBoxLayout* body() const { return m_body; }
    void addHeaderWidget(QWidget* widget);
    void setTitle(const QString& title);

private:
    QWidget* m_header;
    QHBoxLayout* m_headerRow;
    QLabel* m_title;
    QVBoxLayout* m_body;
};

} // namespace kitabora
