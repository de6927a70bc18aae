#pragma once

#include "client/screens/results/reportcarddialog.h"
#include "core/academics/resultsbyclass.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QVBoxLayout;

namespace kitabora {

struct AppContext;
class AsyncLoad;
class EmptyState;
class PageHeader;
class RecordTableModel;
class StatCard;

// The term's results of the whole school from the school service: by class,
// stream, subject and teacher, and any student's report card.
class Results : public QWidget {
    Q_OBJECT
public:
    explicit Results(AppContext& context, QWidget* parent = nullptr);
    ~Results() override;

    // The five calls, in the order their first error is shown.
    AsyncLoad& termLoad() const { return *m_term; }
    AsyncLoad& classLoad() const { return *m_class; }
    AsyncLoad& streamLoad() const { return *m_stream; }
    AsyncLoad& subjectLoad() const { return *m_subject; }
    AsyncLoad& teacherLoad() const { return *m_teachers; }

    ReportCardDialog* reportCardDialog() const { return m_dialog; }
    void openReportCard(const StudentTermResult& result);
    // Every card of the chosen stream, in ranking order, one per page; shows
    // a progress dialog that can cancel. False when cancelled or not written.
    bool exportStreamReportCards(const QString& path);

private:
    QWidget* buildContent();
    QWidget* buildClassTab();
    QWidget* buildStreamTab();
    QWidget* buildSubjectTab();
    QWidget* buildTeacherTab();
    QWidget* buildReportCardsTab();
    void resetSelections();
    void updateInputs();
    void present();
    void fillClassTab();
    void fillStreamTab();
    void fillSubjectTab();
    void fillTeacherTab();
    void fillReportCards();
    QString termLabel() const;
    void chooseExportFile();

    AppContext& m_context;
    QString m_schoolId;
    QString m_termId;
    QString m_classId;
    QString m_streamName;
    QString m_subjectId;

    AsyncLoad* m_term;
    AsyncLoad* m_class;
    AsyncLoad* m_stream;
    AsyncLoad* m_subject;
    AsyncLoad* m_teachers;

    PageHeader* m_header = nullptr;
    QComboBox* m_termSelect = nullptr;
    QStackedWidget* m_body = nullptr;
    EmptyState* m_error = nullptr;
    QPushButton* m_retry = nullptr;
    StatCard* m_schoolMean = nullptr;
    StatCard* m_withResults = nullptr;
    StatCard* m_grading = nullptr;
    QTabWidget* m_tabs = nullptr;
    QComboBox* m_classSelect = nullptr;
    QComboBox* m_subjectClassSelect = nullptr;
    QComboBox* m_streamSelect = nullptr;
    QComboBox* m_subjectSelect = nullptr;
    QVBoxLayout* m_classArea = nullptr;
    QVBoxLayout* m_streamArea = nullptr;
    QVBoxLayout* m_subjectArea = nullptr;
    QPushButton* m_exportPdf = nullptr;
    RecordTableModel* m_teacherModel = nullptr;
    QTableView* m_teacherTable = nullptr;
    QLineEdit* m_search = nullptr;
    RecordTableModel* m_cardsModel = nullptr;
    QTableView* m_cardsTable = nullptr;
    QList<StudentTermResult> m_cardRows;
    QPointer<ReportCardDialog> m_dialog;
    bool m_updating = false;
};

} // namespace kitabora
