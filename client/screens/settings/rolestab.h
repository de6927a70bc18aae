#pragma once

#include <QWidget>

namespace kitabora {

// What each role may open: one card per role, two to a row on wide windows.
class RolesTab : public QWidget {
    Q_OBJECT
public:
    explicit RolesTab(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QList<QWidget*> m_cards;
    int m_columns = 0;
};

} // namespace kitabora
