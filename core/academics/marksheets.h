#pragma once

#include "core/academics/markstore.h"

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct Stores;

// One mark sheet: what one teacher enters and submits for one assessment,
// one subject and one stream. A mark belongs to the sheet of the stream its
// student is in now.
struct SheetKey {
    QString assessmentId;
    QString subjectId;
    QString streamId; // "" for marks of students without a known stream

    friend bool operator==(const SheetKey&, const SheetKey&) = default;
};

inline size_t qHash(const SheetKey& k, size_t seed = 0) noexcept {
    return qHashMulti(seed, k.assessmentId, k.subjectId, k.streamId);
}

// What two copies of a school's marks compare to find the sheets that
// differ: the number of marks and a hash of every mark and of the sheet's
// submission, whatever their order.
struct SheetDigest {
    int marks = 0;
    quint64 hash = 0;

    friend bool operator==(const SheetDigest&, const SheetDigest&) = default;
};

struct MarkSheet {
    SheetKey key;
    QList<Mark> marks;
    std::optional<MarkSubmission> submission;
};

// Every sheet of the school that has marks or a submission.
QHash<SheetKey, SheetDigest> markSheetDigests(const Stores& stores, const QString& schoolId);
// The sheets' marks (store order) and submissions; a sheet the stores do not
// have comes back empty.
QList<MarkSheet> markSheets(const Stores& stores, const QString& schoolId,
                            const QList<SheetKey>& keys);
// Makes each sheet exactly the given one: its marks and submission in the
// stores are dropped and the given ones appended. Raises the version once.
void replaceMarkSheets(Stores& stores, const QString& schoolId, const QList<MarkSheet>& sheets);

// The stream id of every student of the school, by the stream name the
// register gives ("" when no stream of the school has that name).
QHash<QString, QString> studentStreamIds(const Stores& stores, const QString& schoolId);

} // namespace kitabora
