#pragma once

#include <QWidget>

class QGridLayout;
class QStackedWidget;

namespace kitabora {

struct AppContext;

// One card per termly fee structure, two to a row, each listing its items.
class FeeStructuresTab : public QWidget {
    Q_OBJECT
public:
    explicit FeeStructuresTab(AppContext& context, QWidget* parent = nullptr);
    void recompute();

private:
    AppContext& m_context;
    QStackedWidget* m_stack = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
};

} // namespace kitabora
