#pragma once

#include <QDialog>

namespace kitabora {

struct AppContext;
struct StudentTermResult;
class ReportCardView;

// "Report Card": a student's card in a scrollable dialog.
class ReportCardDialog : public QDialog {
    Q_OBJECT
public:
    ReportCardDialog(AppContext& context, const StudentTermResult& result, const QString& termId,
                     const QString& termLabel, bool hidePositions = false,
                     QWidget* parent = nullptr);

    ReportCardView* view() const { return m_view; }

private:
    ReportCardView* m_view;
};

} // namespace kitabora
