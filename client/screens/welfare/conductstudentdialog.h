#pragma once

#include "core/people/students.h"

#include <QDialog>

namespace kitabora {

class StudentConductPanel;

// The student's name (stream and admission number in muted text beside it)
// over their conduct panel.
class ConductStudentDialog : public QDialog {
    Q_OBJECT
public:
    explicit ConductStudentDialog(StudentConductPanel* panel, QWidget* parent = nullptr);

    StudentConductPanel* panel() const { return m_panel; }
    QString studentId() const;

private:
    StudentConductPanel* m_panel;
};

} // namespace kitabora
