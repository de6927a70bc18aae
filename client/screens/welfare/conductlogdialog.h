#pragma once

#include "core/people/students.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kitabora {

struct AppContext;
class Switch;

// "Log a record — <student>": an incident or a merit against one student,
// reported by the acting user.
class ConductLogDialog : public QDialog {
    Q_OBJECT
public:
    ConductLogDialog(AppContext& context, const Student& student, QWidget* parent = nullptr);

    // Logs the record; closes and returns to the defaults when it was taken.
    bool save();
    // Incident, the reference date, nothing chosen or typed, no notice.
    void resetForm();

private:
    void fillCategories();
    void updateSave();

    AppContext& m_context;
    Student m_student;
    QComboBox* m_kind;
    QDateEdit* m_date;
    QComboBox* m_category;
    QPlainTextEdit* m_description;
    QLabel* m_actionLabel;
    QLineEdit* m_action;
    Switch* m_notify;
    QPushButton* m_save;
};

} // namespace kitabora
