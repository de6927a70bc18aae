#pragma once

#include "client/screens/results/reportcard.h"

#include <QWidget>

class QPushButton;
class QTextBrowser;

namespace kitabora {

struct AppContext;

// A student's printable report card: the card itself (the same HTML the
// printer and the PDF export draw, so what is seen is what is printed) and a
// "Print Report Card" button, which is not part of the printed page. Shared
// by the Results screen, the class teacher's view and the parent portal.
class ReportCardView : public QWidget {
    Q_OBJECT
public:
    // Reads the current school, its grading system and the comments from the stores.
    ReportCardView(AppContext& context, const StudentTermResult& result, const QString& termId,
                   const QString& termLabel, bool hidePositions = false, QWidget* parent = nullptr);

    const ReportCard& card() const { return m_card; }
    // The card as a reader sees it, for tests and assistive technology.
    QString plainText() const;
    QPushButton* printButton() const { return m_print; }

private:
    ReportCard m_card;
    QTextBrowser* m_page;
    QPushButton* m_print;
};

} // namespace kitabora
