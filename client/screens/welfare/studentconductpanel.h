#pragma once

#include "core/people/students.h"
#include "core/welfare/conductsummary.h"

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;

namespace kitabora {

struct AppContext;
class RecordTableModel;
class StatCard;

// One student's conduct: counts, how often over time, categories and every
// record, with logging, resolving and sending as the acting user's rights
// for that student allow. Shown only to those who may view the student's
// conduct: build it through create(), which gives nothing to anyone else
// (the Students dialog's "Conduct" tab does the same).
class StudentConductPanel : public QWidget {
    Q_OBJECT
public:
    // The panel, or nullptr when the acting user may not view this student's conduct.
    static StudentConductPanel* create(AppContext& context, const Student& student,
                                       QWidget* parent = nullptr);

    const Student& student() const { return m_student; }
    // The records in the table, newest first.
    const QList<ConductRecord>& records() const { return m_records; }
    void openLogDialog();

private:
    StudentConductPanel(AppContext& context, const Student& student, QWidget* parent);

    void recompute();
    void fillFrequency(const StudentConductProfile& profile);
    void fillCategories(const StudentConductProfile& profile);
    void fillRecords();
    void placeActions();

    AppContext& m_context;
    Student m_student;
    bool m_canLog = false;
    bool m_canResolve = false;
    QList<ConductRecord> m_records;
    StatCard* m_incidents;
    StatCard* m_merits;
    StatCard* m_open;
    StatCard* m_meanGap;
    QPushButton* m_log = nullptr;
    QWidget* m_frequency;
    QVBoxLayout* m_frequencyRows;
    QLabel* m_peak;
    QWidget* m_categories;
    QWidget* m_categoryBadges;
    QStackedWidget* m_recordsStack;
    QTableView* m_table;
    RecordTableModel* m_model;
    QLabel* m_explanation;
};

} // namespace kitabora
