#pragma once

#include "core/finance/fees.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kitabora {

struct AppContext;

// Receipts money against one of the school's unpaid invoices. Cancelling
// keeps what was typed for the next opening; saving clears it.
class RecordPaymentDialog : public QDialog {
    Q_OBJECT
public:
    explicit RecordPaymentDialog(AppContext& context, QWidget* parent = nullptr);

    // The invoices on offer are read again (after any change to the books).
    void recompute();

    QComboBox* invoiceChoice() const { return m_invoice; }
    QLineEdit* amountField() const { return m_amount; }
    QComboBox* methodChoice() const { return m_method; }
    QLineEdit* referenceField() const { return m_reference; }
    QPushButton* saveButton() const { return m_save; }

private:
    const Invoice* chosenInvoice() const;
    void updateState();
    void save();
    void reset();

    AppContext& m_context;
    QList<Invoice> m_offered;
    QComboBox* m_invoice = nullptr;
    QLineEdit* m_amount = nullptr;
    QLabel* m_hint = nullptr;
    QComboBox* m_method = nullptr;
    QLineEdit* m_reference = nullptr;
    QPushButton* m_save = nullptr;
};

} // namespace kitabora
