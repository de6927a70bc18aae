#pragma once

#include "core/academics/entrycolumns.h"
#include "core/academics/markstore.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace kitabora {

// An ISO stamp as "12 Aug 2026, 19:45" in the local time zone; a text that
// is not a date-time is shown as it is.
QString displayDateTime(const QString& stamp);

// Asks before a sheet is submitted; "Submit & Lock" runs `submit`, and the
// screen closes the dialog once the submission has its answer.
class SubmitConfirmation : public QDialog {
    Q_OBJECT
public:
    SubmitConfirmation(const QString& text, QWidget* parent = nullptr);

    QPushButton* submitButton() const { return m_submit; }
    QPushButton* keepEditingButton() const { return m_keep; }
    QString text() const;
    // While the submission runs the buttons wait and say so.
    void setBusy(bool busy);

Q_SIGNALS:
    void submitRequested();

private:
    QLabel* m_text;
    QPushButton* m_keep;
    QPushButton* m_submit;
};

// Who entered and changed a student's marks on the sheet, and the sheet's
// submission.
struct AuditTrail {
    QString studentName;
    struct Entry {
        QString label; // the column's label, "Score" for a single mark
        QString score; // score + " / " + maximum
        QString enteredBy;
        QString enteredAt;
        std::optional<QString> editedAt;
    };
    QList<Entry> entries;
    std::optional<QString> submission; // "Locked · 12 Aug 2026, 19:45 · unlocked by …"
};

class AuditTrailDialog : public QDialog {
    Q_OBJECT
public:
    explicit AuditTrailDialog(const AuditTrail& trail, QWidget* parent = nullptr);
};

} // namespace kitabora
