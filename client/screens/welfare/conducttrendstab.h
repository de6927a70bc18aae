#pragma once

#include "client/screens/welfare/conductview.h"
#include "core/welfare/conductsummary.h"

#include <QWidget>

class QChartView;
class QLabel;
class QStackedWidget;
class QTableView;

namespace kitabora {

class Card;
class RecordTableModel;

// "Trends": the weekly incidents of the whole school (or class) with their
// spikes, the categories, the streams and, of the students in scope, those
// with the most incidents.
class ConductTrendsTab : public QWidget {
    Q_OBJECT
public:
    explicit ConductTrendsTab(QWidget* parent = nullptr);

    void setView(const ConductView& view, const ConductSummary& summary);
    const ConductSummary& summary() const { return m_summary; }
    QChartView* chart() const { return m_chart; }
    // The line under the chart.
    QString caption() const;
    // The rows of "Most incidents logged".
    const QList<ConductStudentCount>& topStudents() const { return m_top; }

Q_SIGNALS:
    void studentChosen(const QString& studentId);

private:
    void drawChart();

    ConductSummary m_summary;
    QList<ConductStudentCount> m_top;
    Card* m_weekly;
    QStackedWidget* m_weeklyStack;
    QChartView* m_chart;
    QLabel* m_caption;
    RecordTableModel* m_categories;
    RecordTableModel* m_streams;
    RecordTableModel* m_students;
};

// "A week is marked a spike when …" for the summary.
QString spikeCaption(const ConductSummary& summary);

} // namespace kitabora
