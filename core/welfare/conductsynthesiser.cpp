/*
 * Generates a plausible conduct history for a school from hashes of student ids instead of random
 * numbers, so unchanged students, staff and reference date give the same records on every run. The
 * school's teachers and deputies are gathered as reporters, then each active student in a known
 * stream gets incidents followed by merits. Records leave here bare, without student or staff
 * names. The category lists that feed the generator are also the ones handed to the rest of the
 * program.
 */
#include "core/welfare/conductregister.h"

#include "core/people/staff.h"
#include "core/people/students.h"
#include "core/school/reference.h"
#include "core/store/stores.h"
#include "core/util/hash.h"

#include <QDate>
#include <QSet>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The generator picks from these arrays by key, so adding, removing or reordering entries can
// change the synthesised history as well as the lists offered elsewhere.
constexpr const char16_t* kIncidentCategories[] = {
    u"Lateness", u"Noise-making", u"Phone possession", u"Missing preps",
    u"Uniform",  u"Bullying",     u"Absconding",       u"Dishonesty in assessment"};
constexpr const char16_t* kMeritCategories[] = {u"Academic award", u"Leadership role",
                                                u"Commendation", u"Sports colours",
                                                u"Community service"};

QStringList categoryList(const auto& names) {
    QStringList out;
    for (const char16_t* n : names)
        out.append(QString::fromUtf16(n));
    return out;
}

class ConductSynthesiser {
public:
    // The synthesised history runs from the start of term 2 to the reference
    // date, and repeat offenders gather their later incidents in the two weeks
    // from 2026-07-27, so the weekly chart shows a spike there.
    ConductSynthesiser()
        : m_start(2026, 5, 4)
        , m_span(int(m_start.daysTo(QDate::fromString(kReferenceDate, Qt::ISODate))))
        , m_lateOffset(int(m_start.daysTo(QDate(2026, 7, 27)))) {}

    void synthesise(const Student& student, const QList<QString>& reporters,
                    QList<ConductRecord>& out) const {
        const QString& id = student.id;
        // Each decision hashes the id with its own suffix, so changing one threshold leaves the
        // other draws alone. Here remainders 0 to 17 out of 100 make a repeat offender.
        const bool repeat = hashText(QString(id + u"-conduct-repeat")) % 100 < 18;
        // Repeat offenders get between 3 and 5 incidents. Of the others, a remainder below 22
        // gives one and the rest none.
        const int incidents = repeat ? pickInRange(QString(id + u"-inc-n"), 3, 5)
                              : hashText(QString(id + u"-inc-any")) % 100 < 22 ? 1
                                                                               : 0;
        for (int y = 0; y < incidents; ++y) {
            const QString p = id + u"-inc-" + QString::number(y);
            // The first two incidents of a repeat offender may fall anywhere in the term; from the
            // third on they go to the late window. With 4 incidents, numbers 2 and 3 are late.
            const QString date = eventDate(p, repeat && y >= 2);
            const QString& reporter = pickFromList(QString(p + u"-by"), reporters);
            const bool resolved = hashText(QString(p + u"-res")) % 100 < 70;
            const bool notify = repeat || hashText(QString(p + u"-not")) % 100 < 35;
            // The id is built from the student and the incident number, so it is stable between
            // runs, and the i or m before the number keeps incidents and merits apart.
            ConductRecord r = bare(student, u"con-gen-"_s + id + u"-i" + QString::number(y));
            r.kind = u"incident"_s;
            r.date = date;
            r.category =
                QString::fromUtf16(pickFromList(QString(p + u"-cat"), kIncidentCategories));
            r.description = u"Logged by the duty teacher during the school day."_s;
            r.reportedBy = reporter;
            r.action = resolved ? u"Counselled; matter closed by the class teacher."_s
                                : u"Under review by the class teacher."_s;
            r.status = resolved ? u"resolved"_s : u"open"_s;
            if (resolved) {
                r.resolvedBy = reporter;
                // Closed two calendar days after the incident: one of 2026-07-30 is resolved on
                // 2026-08-01.
                r.resolvedAt = dateText(date, 2);
            }
            r.notifyParent = notify;
            // A flagged incident that fails this draw keeps no sent time, which leaves some
            // notices pending in the register.
            if (notify && hashText(QString(p + u"-sent")) % 100 < 75)
                r.parentNotifiedAt = date + u" 16:00";
            out.append(std::move(r));
        }

        const int merits = hashText(QString(id + u"-mer-any")) % 100 < 38
                               ? pickInRange(QString(id + u"-mer-n"), 1, 2)
                               : 0;
        for (int y = 0; y < merits; ++y) {
            const QString p = id + u"-mer-" + QString::number(y);
            const QString date = eventDate(p, false);
            const QString& reporter = pickFromList(QString(p + u"-by"), reporters);
            ConductRecord r = bare(student, u"con-gen-"_s + id + u"-m" + QString::number(y));
            r.kind = u"merit"_s;
            r.date = date;
            r.category = QString::fromUtf16(pickFromList(QString(p + u"-cat"), kMeritCategories));
            r.description = u"Recognised at the weekly assembly."_s;
            r.reportedBy = reporter;
            r.action = u"Entered on the merit roll."_s;
            // A merit needs no follow-up, so it is closed on its own date by its reporter.
            r.status = u"resolved"_s;
            r.resolvedBy = reporter;
            r.resolvedAt = date;
            // Unlike incidents, a flagged merit is always stamped as sent, so no synthesised merit
            // is left pending.
            r.notifyParent = hashText(QString(p + u"-not")) % 100 < 55;
            if (r.notifyParent)
                r.parentNotifiedAt = date + u" 12:00";
            out.append(std::move(r));
        }
    }

private:
    static ConductRecord bare(const Student& student, QString id) {
        ConductRecord r;
        r.id = std::move(id);
        r.schoolId = student.schoolId;
        r.studentId = student.id;
        return r;
    }

    static QString dateText(const QString& date, int days) {
        return QDate::fromString(date, Qt::ISODate).addDays(days).toString(Qt::ISODate);
    }

    // A weekend day falls back to the Friday before it.
    QString eventDate(const QString& key, bool late) const {
        // The late window begins 84 days after the start, so a draw of 5 gives offset 89, or
        // 2026-08-01. The lower bound of zero keeps the ordinary range valid when the span is
        // short.
        const int offset = late ? m_lateOffset + pickInRange(key, 0, 13)
                                : pickInRange(key, 0, std::max(0, m_span - 1));
        // The cap stops a late draw from passing the reference date. The start is a Monday, so
        // stepping back from a weekend cannot land before it.
        QDate d = m_start.addDays(std::min(offset, m_span));
        if (d.dayOfWeek() == 7)
            d = d.addDays(-2);
        else if (d.dayOfWeek() == 6)
            d = d.addDays(-1);
        return d.toString(Qt::ISODate);
    }

    // Must stay declared ahead of the two offsets: members are initialised in declaration order
    // and both are computed from this date.
    QDate m_start;
    int m_span;
    int m_lateOffset;
};

} // namespace

QStringList incidentCategories() {
    return categoryList(kIncidentCategories);
}

QStringList meritCategories() {
    return categoryList(kMeritCategories);
}

QList<ConductRecord> synthesiseConduct(const Stores& stores, const QString& schoolId) {
    QList<ConductRecord> out;
    QList<QString> reporters;
    for (const StaffMember& m : staffOf(stores, schoolId))
        if (m.role == u"teacher" || m.role == u"deputy")
            reporters.append(m.id);
    // Every record needs a reporter to draw, so a school without teachers or deputies gets no
    // history.
    if (reporters.isEmpty())
        return out;

    QSet<QString> streamNames;
    for (const Stream& s : streamsOf(stores, schoolId))
        streamNames.insert(s.name);

    const ConductSynthesiser synthesiser;
    // Records come out grouped by student rather than sorted by date. Students whose stream is not
    // among the school's streams are passed over.
    for (const Student& s : studentsOf(stores, schoolId))
        if (s.status == u"active" && streamNames.contains(s.stream))
            synthesiser.synthesise(s, reporters, out);
    return out;
}

} // namespace kitabora
