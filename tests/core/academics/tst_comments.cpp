/*
 * Checks the report comments shown for a student, either saved text or a default chosen from the
 * mean. Saved comments are keyed by school, student, term and scope; when the entry is missing or
 * blank, reportComment falls back to the default and sets isDefault. Each test works on its own
 * Stores value, so saved comments do not carry over between tests.
 */
#include "core/academics/comments.h"
#include "core/store/stores.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {
const QString kNhh = u"sch-nhh"_s;
const QString kMpa = u"sch-mpa"_s;
const QString kTerm = u"term-nhh-26-2"_s;
} // namespace

class TestComments : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The pairs at 70 and 69.9, and at 50 and 49.9, show that a band includes its lower bound.
    // From 50 up to 70 the class teacher's advice is the same and just the opening word changes:
    // Good at 69.9, Average at 50.
    void defaults_data() {
        QTest::addColumn<QString>("schoolId");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<double>("mean");
        QTest::addColumn<QString>("text");
        QTest::newRow("class teacher, 72.0 on 8-4-4")
            << kNhh << u"classTeacher"_s << 72.0
            << u"Good performance. Keep up the consistent effort."_s;
        QTest::newRow("class teacher, exactly 70")
            << kNhh << u"classTeacher"_s << 70.0
            << u"Good performance. Keep up the consistent effort."_s;
        QTest::newRow("class teacher, 69.9")
            << kNhh << u"classTeacher"_s << 69.9
            << u"Good work this term. More focus during revision will lift the mean."_s;
        QTest::newRow("class teacher, exactly 50")
            << kNhh << u"classTeacher"_s << 50.0
            << u"Average work this term. More focus during revision will lift the mean."_s;
        QTest::newRow("class teacher, 49.9")
            << kNhh << u"classTeacher"_s << 49.9
            << u"Below average result. Needs close follow-up and a structured revision plan next "
               u"term."_s;
        // A mean of 0 counts as a real result and still gets a comment. The wording of the advice
        // matches the 49.9 row, but it opens with Below Expectations instead of Below average.
        QTest::newRow("class teacher, mean 0 on CBC")
            << kMpa << u"classTeacher"_s << 0.0
            << u"Below Expectations result. Needs close follow-up and a structured revision plan "
               u"next term."_s;
        QTest::newRow("principal, 70")
            << kNhh << u"principal"_s << 70.0 << u"Impressive work. Aim even higher next term."_s;
        QTest::newRow("principal, 55")
            << kNhh << u"principal"_s << 55.0
            << u"Fair effort. There is room to improve — stay focused."_s;
        QTest::newRow("principal, 12")
            << kNhh << u"principal"_s << 12.0
            << u"Below par. Parent and class teacher to discuss a support plan."_s;
    }
    void defaults() {
        QFETCH(QString, schoolId);
        QFETCH(QString, scope);
        QFETCH(double, mean);
        QFETCH(QString, text);
        const Stores stores = Stores::demonstration();
        // Nothing has been saved for this student, so the default flag must be true in each row.
        QCOMPARE(reportComment(stores, schoolId, u"stu-001"_s, kTerm, scope, mean),
                 (CommentText{text, true}));
    }

    void storedCommentsWinUnlessBlank() {
        Stores stores = Stores::demonstration();
        saveReportComment(stores, kNhh, u"stu-001"_s, kTerm, u"principal"_s, u"A fine term."_s);
        // Spaces are stored but treated as no comment when read, which is why the count further
        // down is 2 and not 1.
        saveReportComment(stores, kNhh, u"stu-001"_s, kTerm, u"classTeacher"_s, u"   "_s);
        QCOMPARE(reportComment(stores, kNhh, u"stu-001"_s, kTerm, u"principal"_s, 30),
                 (CommentText{u"A fine term."_s, false}));
        QCOMPARE(reportComment(stores, kNhh, u"stu-001"_s, kTerm, u"classTeacher"_s, 30).isDefault,
                 true);
        // Other terms and students keep their defaults.
        QVERIFY(reportComment(stores, kNhh, u"stu-001"_s, u"term-nhh-26-1"_s, u"principal"_s, 30)
                    .isDefault);
        QVERIFY(reportComment(stores, kNhh, u"stu-002"_s, kTerm, u"principal"_s, 30).isDefault);

        // Saving again replaces the one comment of the key.
        saveReportComment(stores, kNhh, u"stu-001"_s, kTerm, u"principal"_s, u"Second."_s);
        QCOMPARE(stores.reportComments.comments.size(), 2);
        QCOMPARE(reportComment(stores, kNhh, u"stu-001"_s, kTerm, u"principal"_s, 30).text,
                 u"Second."_s);
    }

    void loadReplacesEverything() {
        Stores stores = Stores::demonstration();
        saveReportComment(stores, kNhh, u"stu-001"_s, kTerm, u"principal"_s, u"Old."_s);
        // The loaded row is for another student and scope, so the earlier comment can be seen to
        // vanish rather than being merged or overwritten.
        const QList<ReportComment> rows{
            {kNhh, u"stu-002"_s, kTerm, u"classTeacher"_s, u"Loaded."_s}};
        loadReportComments(stores, rows);
        QCOMPARE(stores.reportComments.comments, rows);
        QVERIFY(reportComment(stores, kNhh, u"stu-001"_s, kTerm, u"principal"_s, 80).isDefault);
        QCOMPARE(reportComment(stores, kNhh, u"stu-002"_s, kTerm, u"classTeacher"_s, 80).text,
                 u"Loaded."_s);
    }
};

QTEST_GUILESS_MAIN(TestComments)
#include "tst_comments.moc"
