/*
 * Wraps a ReportCardView in a dialog; the view builds the card and handles printing. The view is
 * created without a parent, and adding it to the layout makes the dialog its owner.
 */
#include "client/screens/results/reportcarddialog.h"

#include "client/screens/results/reportcardview.h"

#include <QBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

ReportCardDialog::ReportCardDialog(AppContext& context, const StudentTermResult& result,
                                   const QString& termId, const QString& termLabel,
                                   bool hidePositions, QWidget* parent)
    : QDialog(parent)
    , m_view(new ReportCardView(context, result, termId, termLabel, hidePositions)) {
    setObjectName(u"reportCardDialog"_s);
    setWindowTitle(u"Report Card"_s);
    setAccessibleName(u"Report Card"_s);
    auto* column = new QVBoxLayout(this);
    // The card's page scrolls by itself when it is taller than the dialog.
    column->addWidget(m_view);
    // Only the opening size; the user can still resize the dialog.
    resize(820, 760);
}

} // namespace kitabora
