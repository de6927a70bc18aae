#pragma once

#include <QWidget>

class QStackedWidget;

namespace kitabora {

struct AppContext;
class RecordTableModel;

// Every receipt of the school, newest made here first.
class PaymentsTab : public QWidget {
    Q_OBJECT
public:
    explicit PaymentsTab(AppContext& context, QWidget* parent = nullptr);
    void recompute();

private:
    AppContext& m_context;
    RecordTableModel* m_model = nullptr;
    QStackedWidget* m_stack = nullptr;
};

} // namespace kitabora
