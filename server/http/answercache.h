#pragma once

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QString>
#include <optional>

namespace kitabora {

// Answers that only change when a school's data changes (its bootstrap, and
// each parent's scoped view of it), kept per school. Every accepted write to
// a school drops that school's answers, and no other school's. Safe to use
// from every thread.
class AnswerCache {
public:
    // What a read must be stored with: the school's generation before it
    // read, so that an answer read across a write is never kept.
    quint64 generation(const QString& schoolId) const;

    // view: "" for the whole school's answer, else whose scoped view it is.
    std::optional<QByteArray> find(const QString& schoolId, const QString& view) const;
    void store(const QString& schoolId, const QString& view, quint64 generation,
               const QByteArray& answer);
    // The size of the last answer of this view, to size the next one's buffer.
    qsizetype sizeHint(const QString& schoolId, const QString& view) const;

    void invalidateSchool(const QString& schoolId);

private:
    struct School {
        quint64 generation = 0;
        QHash<QString, QByteArray> answers; // by view
        QHash<QString, qsizetype> sizes;
    };
    // Parents' views are small but many; past this many a school starts afresh.
    static constexpr qsizetype kMaxViews = 512;

    mutable QMutex m_mutex;
    QHash<QString, School> m_schools;
};

} // namespace kitabora
