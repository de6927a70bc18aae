/*
 * Checks three parts of entering marks in a grid: the columns an assessment needs, the reading of
 * the text in one cell, and the cell that focus moves to. The column test runs on the
 * demonstration stores, going from subject to assessment to papers to columns, while the other
 * tests pass plain values and need no stores. Test slots that have a partner ending in _data run
 * once per row of it. The tests share no state, so their order does not matter.
 */
#include "core/academics/assessments.h"
#include "core/academics/entrycolumns.h"
#include "core/academics/subjects.h"
#include "core/store/stores.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

namespace {

// Finds the subject by name, so the tests do not depend on its id. Callers must check the result,
// which is empty when no subject of the school has that name.
std::optional<QString> english(const Stores& stores) {
    for (const Subject& s : subjects(stores, u"sch-nhh"_s))
        if (s.name == u"English")
            return s.id;
    return std::nullopt;
}

} // namespace

class TestEntryColumns : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A papered assessment gets one column per paper; any other one column
    // out of the assessment's maximum.
    void columnsFollowThePapers_data() {
        QTest::addColumn<QString>("assessmentId");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("hints");
        QTest::addColumn<QList<double>>("maxima");
        QTest::addColumn<QStringList>("codes");

        QTest::newRow("English end-term: three papers")
            << u"ass-nhh-t2-end"_s << QStringList{u"Paper 1"_s, u"Paper 2"_s, u"Paper 3"_s}
            << QStringList{u"Functional skills"_s, u"Comprehension & literary appreciation"_s,
                           u"Creative composition"_s}
            << QList<double>{60, 80, 60} << QStringList{u"P1"_s, u"P2"_s, u"P3"_s};
        // An empty hint or code in a row means that the column must have none.
        QTest::newRow("English mid-term: one score")
            << u"ass-nhh-t2-mid"_s << QStringList{u"Score"_s} << QStringList{u""_s}
            << QList<double>{100} << QStringList{u""_s};
        QTest::newRow("English CAT: one score out of 30")
            << u"ass-nhh-t2-cat"_s << QStringList{u"Score"_s} << QStringList{u""_s}
            << QList<double>{30} << QStringList{u""_s};
    }
    void columnsFollowThePapers() {
        QFETCH(QString, assessmentId);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, hints);
        QFETCH(QList<double>, maxima);
        QFETCH(QStringList, codes);
        const Stores stores = Stores::demonstration();
        const std::optional<QString> subjectId = english(stores);
        QVERIFY(subjectId);
        const std::optional<Assessment> assessment = assessmentById(stores, assessmentId);
        QVERIFY(assessment);
        const QList<EntryColumn> columns =
            entryColumns(papersFor(stores, u"sch-nhh"_s, *subjectId, *assessment), *assessment);
        // QCOMPARE leaves the test on a mismatch, so the loop below cannot index past the shorter
        // list.
        QCOMPARE(columns.size(), labels.size());
        for (qsizetype i = 0; i < columns.size(); ++i) {
            QCOMPARE(columns[i].label, labels[i]);
            // An absent hint is folded into an empty string to match the table; the same is done
            // for the paper code.
            QCOMPARE(columns[i].hint.value_or(QString()), hints[i]);
            QCOMPARE(columns[i].maximum, maxima[i]);
            QCOMPARE(columns[i].paperCode.value_or(QString()), codes[i]);
        }
    }

    void singleColumnWithoutMaximumIsOutOf100() {
        Assessment a;
        a.maxScore = 0;
        // A maximum of 0 counts as not set, and 100 takes its place. Reading with value(0) gives a
        // default column on an empty list, where indexing would be out of range.
        QCOMPARE(entryColumns({}, a).value(0).maximum, 100.0);
    }

    void readCell_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("score");

        // The score -1 stands for no score. A blank cell is valid, so leaving a student out is not
        // an input error.
        QTest::newRow("empty") << u""_s << true << true << -1.0;
        QTest::newRow("spaces only") << u"   "_s << true << true << -1.0;
        QTest::newRow("zero") << u"0"_s << false << true << 0.0;
        QTest::newRow("the maximum") << u"60"_s << false << true << 60.0;
        QTest::newRow("a half, padded") << u" 45.5 "_s << false << true << 45.5;
        QTest::newRow("one above the maximum") << u"61"_s << false << false << -1.0;
        QTest::newRow("negative") << u"-1"_s << false << false << -1.0;
        QTest::newRow("not a number") << u"abc"_s << false << false << -1.0;
        QTest::newRow("a number with letters after it") << u"45a"_s << false << false << -1.0;
        // Qt's number parsing accepts "inf" and "nan", so a successful parse alone does not make a
        // score valid.
        QTest::newRow("infinity") << u"inf"_s << false << false << -1.0;
        QTest::newRow("not a number, spelt") << u"nan"_s << false << false << -1.0;
    }
    // Out of 60.
    void readCell() {
        QFETCH(QString, text);
        QFETCH(bool, blank);
        QFETCH(bool, valid);
        QFETCH(double, score);
        // The namespace is needed because the test slot of the same name hides the function.
        const CellReading r = kitabora::readCell(text, 60);
        QCOMPARE(r.blank, blank);
        QCOMPARE(r.valid, valid);
        QCOMPARE(r.score.value_or(-1.0), score);
    }

    void focusMoves_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<bool>("down");
        QTest::addColumn<int>("expected");

        // Three columns, four rows: cells 0..11.
        QTest::newRow("down from the first row") << 1 << true << 4;
        // 9 + 3 = 12 lies past the last index, 11, so the move ends on cell 11 and not in the same
        // column.
        QTest::newRow("down in the last row goes to the last cell") << 9 << true << 11;
        QTest::newRow("down from the last cell stays") << 11 << true << 11;
        QTest::newRow("up from the second row") << 5 << false << 2;
        QTest::newRow("up in the first row goes to the first cell") << 2 << false << 0;
    }
    void focusMoves() {
        QFETCH(int, cell);
        QFETCH(bool, down);
        QFETCH(int, expected);
        // Only the downward move needs the cell count; going up is bounded by cell 0.
        QCOMPARE(down ? cellBelow(cell, 3, 12) : cellAbove(cell, 3), expected);
    }
};

QTEST_GUILESS_MAIN(TestEntryColumns)
#include "tst_entrycolumns.moc"
