#pragma once

#include <QWidget>

class QTabWidget;

namespace kitabora {

struct AppContext;
class ArrearsTab;
class FeeStructuresTab;
class InvoicesTab;
class MpesaTab;
class PageHeader;
class PaymentsTab;
class RecordPaymentDialog;
class SpendingTabs;
class StatCard;

// Fees, billing and expenses of the current school: the collection figures
// on top and one tab per part of the books. Receipts and promises made here
// go to the school service; everything else is read from the stores.
class Finance : public QWidget {
    Q_OBJECT
public:
    explicit Finance(AppContext& context, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    // The "Record Payment" dialog, made on first use and kept, so that a
    // cancelled entry is still there when it is opened again.
    RecordPaymentDialog* recordPaymentDialog();
    // The M-Pesa tab's page, for the reconciliation screen to fill.
    QWidget* mpesaPage() const { return m_mpesaPage; }

private:
    void recompute();

    AppContext& m_context;
    PageHeader* m_header = nullptr;
    StatCard* m_collected = nullptr;
    StatCard* m_rate = nullptr;
    StatCard* m_outstanding = nullptr;
    StatCard* m_expenses = nullptr;
    QTabWidget* m_tabs = nullptr;
    ArrearsTab* m_arrears = nullptr;
    QWidget* m_mpesaPage = nullptr;
    MpesaTab* m_mpesa = nullptr;
    InvoicesTab* m_invoices = nullptr;
    FeeStructuresTab* m_structures = nullptr;
    PaymentsTab* m_payments = nullptr;
    SpendingTabs* m_spending = nullptr;
    RecordPaymentDialog* m_recordPayment = nullptr;
};

} // namespace kitabora
