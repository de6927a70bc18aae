/*
 * Checks that two copies of one school's marks can be compared and brought into step sheet by
 * sheet, a sheet being one assessment, subject and stream. Both copies take their school from the
 * demonstration stores: the client builds its marks again from the loaded school, while the
 * service takes the stored marks and submissions as they are. The tests then change one side, find
 * the differing keys through markSheetDigests, carry those sheets over with replaceMarkSheets and
 * compare again. The helpers build fresh stores for each test, so no test depends on what another
 * one changed.
 */
#include "core/academics/marks.h"
#include "core/academics/marksheets.h"
#include "core/store/bootstrap.h"
#include "core/store/payload.h"
#include "core/store/stores.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

const QString kNhh = u"sch-nhh"_s;

// A client as it is after signing in: the demonstration stores with the
// school's bootstrap loaded over them and the marks built again.
Stores signedInClient(const Stores& source, const QString& schoolId) {
    Stores client = Stores::demonstration();
    // applyBootstrap gives a true value when loading fails, so the condition reads as the error
    // case.
    if (applyBootstrap(client, bootstrapPayload(source, schoolId)))
        qFatal("the bootstrap did not load");
    resetMarks(client);
    return client;
}

// The service's copy: the stored school with the stored marks, no synthesiser.
Stores serviceCopy(const Stores& source, const QString& schoolId) {
    // Starts from empty stores rather than the demonstration ones, so what it holds comes from the
    // payload and the marks loaded below.
    Stores service;
    if (applyBootstrap(service, bootstrapPayload(source, schoolId)))
        qFatal("the bootstrap did not load");
    loadMarks(service, marks(source, schoolId), submissions(source, schoolId));
    return service;
}

QList<SheetKey> differing(const QHash<SheetKey, SheetDigest>& a,
                          const QHash<SheetKey, SheetDigest>& b) {
    QList<SheetKey> out;
    // A key that b lacks is compared with {-1, 0}, which has to be a digest no real sheet gives,
    // or the missing sheet would go unreported.
    for (auto it = a.cbegin(); it != a.cend(); ++it)
        if (b.value(it.key(), {-1, 0}) != it.value())
            out.append(it.key());
    for (auto it = b.cbegin(); it != b.cend(); ++it)
        if (!a.contains(it.key()))
            out.append(it.key());
    return out;
}

struct OpenSheet {
    TeachingAllocation alloc;
    Assessment assessment;
    QList<Student> roster;
};

// A current-term sheet of the school's first allocation that nobody submitted.
OpenSheet openSheet(const Stores& stores) {
    const TeachingAllocation alloc = teachingAllocations(stores, kNhh).first();
    const QList<Student> roster =
        streamRoster(stores, kNhh, streamById(stores, alloc.streamId)->name);
    // Takes the first match in store order. A locked assessment or a sheet already submitted is
    // passed over, as the caller goes on to save and submit marks on the result.
    for (const Assessment& a : formalAssessments(stores, kNhh))
        if (!a.isLocked && !submissionFor(stores, kNhh, a.id, alloc.subjectId, alloc.streamId))
            return {alloc, a, roster};
    qFatal("no open sheet");
}

} // namespace

class TestMarkSheets : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The service is seeded with the synthesiser's marks, so a client that
    // builds its own from the same school agrees with it sheet for sheet.
    void signedInClientAgreesWithTheSeed_data() {
        QTest::addColumn<QString>("schoolId");
        QTest::newRow("secondary") << kNhh;
        QTest::newRow("primary") << u"sch-mpa"_s;
    }
    void signedInClientAgreesWithTheSeed() {
        QFETCH(QString, schoolId);
        const Stores demo = Stores::demonstration();
        const Stores client = signedInClient(demo, schoolId);
        const Stores service = serviceCopy(demo, schoolId);
        const QHash<SheetKey, SheetDigest> ours = markSheetDigests(client, schoolId);
        // Two empty hashes would also compare equal, so this makes sure there are sheets to
        // compare.
        QVERIFY(ours.size() > 10);
        QCOMPARE(ours, markSheetDigests(service, schoolId));
        QCOMPARE(marks(client, schoolId), marks(demo, schoolId));
        QCOMPARE(submissions(client, schoolId), submissions(demo, schoolId));
    }

    // Every kind of change the service makes shows in its sheet's digest
    // only, and replacing the differing sheets makes the client agree.
    void replacedSheetsAgree() {
        Stores demo = Stores::demonstration();
        Stores client = signedInClient(demo, kNhh);
        Stores service = serviceCopy(demo, kNhh);
        const OpenSheet sheet = openSheet(service);
        const QList<SubjectPaper> papers =
            papersFor(service, kNhh, sheet.alloc.subjectId, sheet.assessment);
        // Where the subject has papers at this assessment, both marks carry the first paper's
        // code; otherwise they are single marks with no code.
        const std::optional<QString> paper =
            papers.isEmpty() ? std::nullopt : std::optional<QString>(papers.first().code);
        saveMarks(service, kNhh, sheet.assessment.id, sheet.alloc.subjectId,
                  {{sheet.roster.at(0).id, 11, paper}, {sheet.roster.at(1).id, 12, paper}},
                  sheet.alloc.staffId);
        submitMarks(service, kNhh, sheet.assessment.id, sheet.alloc.subjectId, sheet.alloc.streamId,
                    sheet.alloc.staffId);
        // Read after the submit above, so the first submission must belong to another sheet than
        // the one just submitted; otherwise both changes would fall on one key and the count below
        // would be 1.
        const MarkSubmission other = submissions(service, kNhh).first();
        unlockSubmission(service, other.id, u"stf-001"_s);

        const QList<SheetKey> changed =
            differing(markSheetDigests(client, kNhh), markSheetDigests(service, kNhh));
        // Saving and submitting touch the same sheet and count once; the unlock gives the second
        // key.
        QCOMPARE(changed.size(), 2);
        QVERIFY(changed.contains(
            SheetKey{sheet.assessment.id, sheet.alloc.subjectId, sheet.alloc.streamId}));
        QVERIFY(changed.contains(SheetKey{other.assessmentId, other.subjectId, other.streamId}));

        const int version = marksVersion(client);
        replaceMarkSheets(client, kNhh, markSheets(service, kNhh, changed));
        // One call moves the version by one, though it replaces two sheets.
        QCOMPARE(marksVersion(client), version + 1);
        QCOMPARE(markSheetDigests(client, kNhh), markSheetDigests(service, kNhh));
        const MarkFilter filter{sheet.assessment.id, sheet.alloc.subjectId, std::nullopt,
                                std::nullopt};
        QCOMPARE(marks(client, kNhh, filter).size(), marks(service, kNhh, filter).size());
        QCOMPARE(submissions(client, kNhh, other.assessmentId),
                 submissions(service, kNhh, other.assessmentId));
    }

    // A sheet the service does not have is emptied on the client, marks
    // and submission; other schools' marks stay.
    void anEmptySheetDropsTheClientsOwn() {
        Stores client = signedInClient(Stores::demonstration(), kNhh);
        const MarkSubmission s = submissions(client, kNhh).first();
        const SheetKey key{s.assessmentId, s.subjectId, s.streamId};
        // Without marks here to begin with, the empty sheet found later would prove nothing.
        QVERIFY(markSheets(client, kNhh, {key}).first().marks.size() > 0);
        const qsizetype others = marks(client, u"sch-mpa"_s).size();

        replaceMarkSheets(client, kNhh, {MarkSheet{key, {}, std::nullopt}});
        const MarkSheet after = markSheets(client, kNhh, {key}).first();
        QVERIFY(after.marks.isEmpty());
        QVERIFY(!after.submission);
        // An emptied sheet has no entry at all in the digests, rather than a digest of nothing.
        QVERIFY(!markSheetDigests(client, kNhh).contains(key));
        QCOMPARE(marks(client, u"sch-mpa"_s).size(), others);
    }

    // Each part of a mark and of a submission counts.
    void digestsSeeEveryField_data() {
        QTest::addColumn<QString>("field");
        QTest::newRow("score") << u"score"_s;
        QTest::newRow("edit stamp") << u"editedAt"_s;
        QTest::newRow("entered by") << u"enteredBy"_s;
        QTest::newRow("mark id") << u"id"_s;
        QTest::newRow("submission status") << u"status"_s;
    }
    void digestsSeeEveryField() {
        QFETCH(QString, field);
        Stores stores = signedInClient(Stores::demonstration(), kNhh);
        const MarkSubmission s = submissions(stores, kNhh).first();
        const SheetKey key{s.assessmentId, s.subjectId, s.streamId};
        MarkSheet sheet = markSheets(stores, kNhh, {key}).first();
        const QHash<SheetKey, SheetDigest> before = markSheetDigests(stores, kNhh);
        // A reference into the local sheet: the edit reaches the stores only through
        // replaceMarkSheets, after the digests in before were taken.
        Mark& m = sheet.marks.first();
        if (field == u"score")
            m.score += 1;
        else if (field == u"editedAt")
            m.editedAt = u"2026-08-13T09:00:00Z"_s;
        else if (field == u"enteredBy")
            m.enteredBy = u"stf-999"_s;
        else if (field == u"id")
            m.id = u"mark-imported-1"_s;
        else
            sheet.submission->status = u"unlocked"_s;
        replaceMarkSheets(stores, kNhh, {sheet});
        // The list must hold this key and nothing else: a field the digest missed would give an
        // empty list, and a change that spilled over would give a longer one.
        QCOMPARE(differing(before, markSheetDigests(stores, kNhh)), QList<SheetKey>{key});
    }
};

QTEST_APPLESS_MAIN(TestMarkSheets)
#include "tst_marksheets.moc"
