#pragma once

#include "client/widgets/card.h"

#include <QHash>

class QLineEdit;
class QPushButton;

namespace kitabora {

struct AppContext;

// The school's profile: name, code, motto, county, phone, e-mail and
// address, stored for everyone at the school on "Save Changes".
class SchoolProfileTab : public Card {
    Q_OBJECT
public:
    explicit SchoolProfileTab(AppContext& context, QWidget* parent = nullptr);

    // The field of a profile member ("name", "code", "motto", "county",
    // "phone", "email", "address").
    QLineEdit* field(const QString& member) const { return m_fields.value(member); }
    QPushButton* saveButton() const { return m_save; }
    // Refills the form from the school unless the user is editing it.
    void recompute();
    // Checks and stores the form; false when refused here.
    bool save();

private:
    void fill();

    AppContext& m_context;
    QString m_schoolId;
    bool m_edited = false;
    QHash<QString, QLineEdit*> m_fields;
    QPushButton* m_save;
};

} // namespace kitabora
