#pragma once

#include "core/academics/assessments.h"
#include "core/academics/marksheets.h"
#include "core/academics/subjects.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kitabora {

struct AppContext;
class Alert;
class AuditTrailDialog;
class Card;
class EmptyState;
class LoadingPlaceholder;
class MarkSheetModel;
class MarkSheetView;
class PageHeader;
class SubmitConfirmation;

// Mark entry ("/marks"): a teacher picks one of their teaching allocations,
// a term and an assessment, types the scores of the stream's roster, saves
// them as a draft and finally submits them, which locks the sheet until a
// principal unlocks it. The sheet's marks and lock come from the school
// service, and every save and submission goes there.
class MarkEntryScreen : public QWidget {
    Q_OBJECT
public:
    explicit MarkEntryScreen(AppContext& context, QWidget* parent = nullptr);

    enum class Busy { None, Save, Submit };

    MarkSheetModel* model() const { return m_model; }
    MarkSheetView* sheet() const { return m_table; }
    QComboBox* allocationChoice() const { return m_allocation; }
    QComboBox* termChoice() const { return m_term; }
    QComboBox* assessmentChoice() const { return m_assessment; }
    QPushButton* saveButton() const { return m_save; }
    QPushButton* submitButton() const { return m_submit; }
    Busy busy() const { return m_busy; }
    // Entry is closed: no lock state known yet, or the service says locked.
    bool locked() const;
    // A fetch of the sheet is on its way.
    bool fetching() const { return m_fetching; }
    QString errorText() const { return m_errorText; }
    QString footerText() const;
    QString bannerText() const;
    // The sheet card's current state: "noAssessments", "noStudents",
    // "loadFailed", "loading" or "sheet".
    QString sheetState() const;

    void saveDraft();
    // Opens the confirmation; its "Submit & Lock" submits.
    SubmitConfirmation* confirmSubmit();
    void submit();
    AuditTrailDialog* openAuditTrail(int row);
    // Runs both fetches again.
    void reload();

private:
    void recompute();
    void fillAssessments();
    void chooseAllocation(int index);
    void chooseTerm(int index);
    void chooseAssessment(int index);
    // Asks before typed marks are thrown away; runs `apply` once they may be.
    void whenDiscardable(std::function<void()> apply, std::function<void()> revert);
    void applySelection(bool keepEdits);
    void fetch();
    void updateView();
    void afterWrite(const SheetKey& key);
    void syncChoices();

    std::optional<TeachingAllocation> chosenAllocation() const;
    std::optional<Assessment> chosenAssessment() const;
    std::optional<SheetKey> currentKey() const;
    QJsonObject sheetBody(const SheetKey& key) const;

    AppContext& m_context;
    PageHeader* m_header = nullptr;
    QStackedWidget* m_page = nullptr;
    QComboBox* m_allocation = nullptr;
    QComboBox* m_term = nullptr;
    QComboBox* m_assessment = nullptr;
    QWidget* m_practice = nullptr;
    QFrame* m_banner = nullptr;
    QLabel* m_bannerTitle = nullptr;
    QLabel* m_bannerDetail = nullptr;
    Card* m_sheetCard = nullptr;
    QStackedWidget* m_sheetStack = nullptr;
    EmptyState* m_noAssessments = nullptr;
    EmptyState* m_noStudents = nullptr;
    EmptyState* m_loadFailed = nullptr;
    LoadingPlaceholder* m_loading = nullptr;
    MarkSheetModel* m_model = nullptr;
    MarkSheetView* m_table = nullptr;
    Alert* m_notSaved = nullptr;
    QWidget* m_footer = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_submit = nullptr;
    QPointer<SubmitConfirmation> m_confirmation;

    QString m_staffId;
    QList<TeachingAllocation> m_allocations;
    QList<Assessment> m_assessments;
    QString m_allocationId;
    QString m_termId;
    QString m_assessmentId;
    std::optional<SheetKey> m_sheetKey; // the sheet the model holds
    QStringList m_sheetShape;           // its roster and columns, to see when they change

    quint64 m_fetchGeneration = 0;
    bool m_fetching = false;
    std::optional<QString> m_fetchError;
    bool m_lockReceived = false;
    bool m_lockedByService = false;
    std::optional<MarkSubmission> m_submission;
    Busy m_busy = Busy::None;
    QString m_errorText;
};

} // namespace kitabora
