#pragma once

#include "core/finance/fees.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QModelIndex;
class QStackedWidget;

namespace kitabora {

struct AppContext;
class RecordTableModel;

// The school's invoices with a search and a status filter; a row opens the
// invoice with its fee basis and receipts.
class InvoicesTab : public QWidget {
    Q_OBJECT
public:
    explicit InvoicesTab(AppContext& context, QWidget* parent = nullptr);
    void recompute();

    const QList<Invoice>& visibleInvoices() const { return m_visible; }
    void openInvoice(const Invoice& invoice);

private:
    void applyFilters();
    void onRowClicked(const QModelIndex& index);

    AppContext& m_context;
    QLineEdit* m_search = nullptr;
    QComboBox* m_status = nullptr;
    RecordTableModel* m_model = nullptr;
    QStackedWidget* m_stack = nullptr;
    QList<Invoice> m_invoices;
    QList<Invoice> m_visible;
};

} // namespace kitabora
