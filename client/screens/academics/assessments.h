#pragma once

#include "core/academics/assessments.h"
#include "core/academics/markstore.h"

#include <QList>
#include <QString>
#include <QWidget>

class QComboBox;
class QStackedWidget;
class QTableView;

namespace kitabora {

struct AppContext;
class Card;
class PageHeader;
class RecordTableModel;
class StatCard;

// The principal's and the deputy's view of one term's assessments: the
// formal ones with their weights and the school-wide lock, those teachers
// created for their own allocations, and the teachers' mark submissions
// with the principal's unlock.
class Assessments : public QWidget {
    Q_OBJECT
public:
    explicit Assessments(AppContext& context, QWidget* parent = nullptr);

    QComboBox* termChoice() const { return m_term; }
    QComboBox* subjectChoice() const { return m_subject; }
    QComboBox* submissionAssessmentChoice() const { return m_submissionAssessment; }
    const QList<Assessment>& formal() const { return m_formal; }
    const QList<Assessment>& teacherCreated() const { return m_teacherShown; }
    const QList<MarkSubmission>& shownSubmissions() const { return m_submissions; }

    // Turns the school-wide lock of a formal assessment on or off.
    void setLock(const QString& assessmentId, bool locked);
    // Reopens a locked submission for its teacher.
    void unlock(const QString& submissionId);

private:
    void recompute();
    void fillFormal();
    void fillTeacherCreated();
    void fillSubmissions();

    AppContext& m_context;
    PageHeader* m_header = nullptr;
    QComboBox* m_term = nullptr;
    StatCard* m_formalCount = nullptr;
    StatCard* m_teacherCount = nullptr;
    StatCard* m_lockedCount = nullptr;
    StatCard* m_submissionCount = nullptr;
    QStackedWidget* m_formalStack = nullptr;
    RecordTableModel* m_formalModel = nullptr;
    QTableView* m_formalTable = nullptr;
    QComboBox* m_subject = nullptr;
    QStackedWidget* m_teacherStack = nullptr;
    RecordTableModel* m_teacherModel = nullptr;
    QTableView* m_teacherTable = nullptr;
    QComboBox* m_submissionAssessment = nullptr;
    QStackedWidget* m_submissionStack = nullptr;
    RecordTableModel* m_submissionModel = nullptr;
    QTableView* m_submissionTable = nullptr;

    QString m_termId;
    QString m_subjectId;
    QString m_submissionAssessmentId;
    QList<Assessment> m_formal;
    QList<Assessment> m_teacher;
    QList<Assessment> m_teacherShown;
    QList<MarkSubmission> m_submissions;
};

} // namespace kitabora
