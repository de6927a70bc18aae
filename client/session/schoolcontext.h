#pragma once

#include "core/school/structure.h"

#include <QObject>
#include <QString>

namespace kitabora {

struct Stores;
class UserContext;

// The school every screen shows and the data version screens redraw on.
// While someone is signed in the school is theirs; otherwise a chosen one.
class SchoolContext : public QObject {
    Q_OBJECT
public:
    SchoolContext(Stores& stores, UserContext& user, QObject* parent = nullptr);

    School school() const;
    QList<School> schools() const;
    // Takes effect only while the session names no school.
    void setSchoolId(const QString& schoolId);
    int dataVersion() const { return m_dataVersion; }
    // Called after an in-memory change to the stores: every screen redraws.
    void refresh();

Q_SIGNALS:
    void schoolChanged();
    void dataVersionChanged(int version);

private:
    Stores& m_stores;
    UserContext& m_user;
    QString m_selectedId;
    int m_dataVersion = 0;
};

} // namespace kitabora
