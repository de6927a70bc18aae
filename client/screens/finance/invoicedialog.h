#pragma once

#include "core/finance/fees.h"

#include <QDialog>

namespace kitabora {

struct AppContext;

// One invoice: its figures, what its fees are based on, and its receipts.
class InvoiceDialog : public QDialog {
    Q_OBJECT
public:
    InvoiceDialog(AppContext& context, const Invoice& invoice, QWidget* parent = nullptr);
};

} // namespace kitabora
