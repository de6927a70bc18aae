#pragma once

#include <QDialog>

namespace kitabora {

struct StaffMember;

// A staff member's record card: who they are, how they are employed, how to
// reach them and what they teach. Read-only.
class StaffDialog : public QDialog {
    Q_OBJECT
public:
    explicit StaffDialog(const StaffMember& member, QWidget* parent = nullptr);

    QString staffId() const { return m_staffId; }

private:
    QString m_staffId;
};

} // namespace kitabora
