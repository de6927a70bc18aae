#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

namespace kitabora {

// Answers that only change when a school's data changes (its bootstrap, and
// each parent's scoped view of it), kept per school under the school's
// version in the database, which every accepted write raises: an answer is
// given again only while the database is still at its version, so a write
// made by another service process on the same database is seen too. A
// write committed here also drops that school's answers at once (and no
// other school's). Safe to use from every thread.
class AnswerCache {
public:
    // view: "" for the whole school's answer, else whose scoped view it is.
    std::optional<QByteArray> find(const QString& schoolId, const QString& view,
                                   qint64 version) const;
    // An answer read at that version (the version and the rows read together).
    void store(const QString& schoolId, const QString& view, qint64 version,
               const QByteArray& answer);
    // The size of the last answer of this view, to size the next one's buffer.
    qsizetype sizeHint(const QString& schoolId, const QString& view) const;

    void invalidateSchool(const QString& schoolId);

private:
    struct School {
        qint64 version = -1;                // of every kept answer
        QHash<QString, QByteArray> answers; // by view
        QHash<QString, qsizetype> sizes;
    };
    // Parents' views are small but many; past this many a school starts afresh.
    static constexpr qsizetype kMaxViews = 512;

    mutable QMutex m_mutex;
    QHash<QString, School> m_schools;
};

} // namespace kitabora
