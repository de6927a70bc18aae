#pragma once

#include <QWidget>

class QBoxLayout;

namespace kitabora {

// Cards side by side, sharing the width; narrower than `breakpoint` they
// stack, each taking the full width, so the tables inside keep every column.
class CardRow : public QWidget {
    Q_OBJECT
public:
    explicit CardRow(int breakpoint = 840, QWidget* parent = nullptr);

    void addCard(QWidget* card);
    bool stacked() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_breakpoint;
    QBoxLayout* m_layout;
};

} // namespace kitabora
