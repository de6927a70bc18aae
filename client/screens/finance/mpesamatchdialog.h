#pragma once

#include <QDialog>
#include <QList>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kitabora {

struct AppContext;

// Matches one paybill transaction: the suggestions, the allocations (one
// per student, a split when there are several), a search to add a student,
// and the footer that says what is left to allocate. Opened again for the
// same transaction after "Cancel" it shows the allocations as they were left.
class MpesaMatchDialog : public QDialog {
    Q_OBJECT
public:
    explicit MpesaMatchDialog(AppContext& context, QWidget* parent = nullptr);

    void openFor(const QString& transactionId);
    // Adds the student's allocation as "Use" or choosing a search result does.
    void addStudent(const QString& studentId);
    QPushButton* matchButton() const { return m_match; }
    QLineEdit* studentSearch() const { return m_search; }
    QLabel* footer() const { return m_footer; }
    QLineEdit* amountField(const QString& studentId) const;

private:
    struct Allocation {
        QString studentId;
        QString name;
        QString admissionNo;
        qint64 outstanding = 0;
        QString amountText;
    };

    void rebuild();
    void rebuildAllocations();
    void rebuildResults();
    void updateFooter();
    qint64 allocated(bool* allNumbers) const;
    void submit();

    AppContext& m_context;
    QString m_transactionId;
    QList<Allocation> m_allocations;
    QVBoxLayout* m_details = nullptr;
    QVBoxLayout* m_suggestions = nullptr;
    QLabel* m_allocateHeading = nullptr;
    QVBoxLayout* m_blocks = nullptr;
    QLineEdit* m_search = nullptr;
    QVBoxLayout* m_results = nullptr;
    QLabel* m_footer = nullptr;
    QPushButton* m_match = nullptr;
    QList<QPair<QString, QLineEdit*>> m_amountFields;
    QList<QPair<QString, QPushButton*>> m_useButtons;
};

} // namespace kitabora
