/*
 * Tests the Schools screen by building it over a ScreenFixture and reading back what it displays.
 * Each test edits the fixture's stores or picks a school, constructs Schools from the fixture's
 * context, then looks up widgets by object name and compares label texts and model cells. Edits
 * made before construction show up in the first fill; a store edit made later needs
 * f.school.refresh() before the screen reflects it. Nothing is shared between tests, since each
 * one owns its fixture and screen.
 */
#include "tests/client/support/screenfixture.h"

#include "client/screens/people/schoolcard.h"
#include "client/screens/people/schools.h"
#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/statcard.h"

#include <QStackedWidget>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

// The name has to belong to a card on the screen, because callers use the result without a null
// check.
StatCard* stat(const Schools& screen, const QString& name) {
    return screen.findChild<StatCard*>(name);
}

QString subOf(const StatCard* card) {
    return card->findChild<QLabel*>(u"statSub"_s)->text();
}

// A card matches when one of its label texts equals the title exactly, wherever that label sits in
// the card. The first match wins and null means no card, which callers check with QVERIFY.
Card* cardTitled(const Schools& screen, const QString& title) {
    for (Card* card : screen.findChildren<Card*>())
        if (labelTexts(card).contains(title))
            return card;
    return nullptr;
}

// Each calendar line of a card as its texts joined by " | ".
QStringList calendarLines(const Card* card) {
    QStringList out;
    // All line widgets share one object name, so findChildren collects them and the expected lists
    // also pin down their order.
    for (const QWidget* line : card->findChildren<QWidget*>(u"calendarLine"_s))
        out.append(labelTexts(line).join(u" | "_s));
    return out;
}

// Searches the live widget tree, so a card queued with deleteLater is still found until its
// deletion has run.
SchoolCard* currentCard(const Schools& screen) {
    for (SchoolCard* card : screen.findChildren<SchoolCard*>())
        if (card->isCurrent())
            return card;
    return nullptr;
}

} // namespace

class TestSchools : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void statCardsDescribeTheCurrentSchool_data();
    void statCardsDescribeTheCurrentSchool();
    void calendarListsEveryTermOfTheSchool();
    void clickingACardSwitchesSchoolWhenNobodyIsSignedIn();
    void departmentsAndClasses();
};

void TestSchools::statCardsDescribeTheCurrentSchool_data() {
    QTest::addColumn<QString>("schoolId");
    QTest::addColumn<bool>("withoutCampuses");
    QTest::addColumn<QStringList>("values"); // schools, campuses, classes, years
    QTest::addColumn<QStringList>("subs");   // campuses, classes

    // The NHH rows give 2 campuses, 4 classes with 8 streams, and 3 academic years. The leading 2
    // counts schools and stays the same in every row, whichever school is current.
    QTest::newRow("secondary school")
        << u"sch-nhh"_s << false << QStringList{u"2"_s, u"2"_s, u"4"_s, u"3"_s}
        << QStringList{u"NHH"_s, u"8 streams"_s};
    QTest::newRow("primary school")
        << u"sch-mpa"_s << false << QStringList{u"2"_s, u"1"_s, u"5"_s, u"2"_s}
        << QStringList{u"MPA"_s, u"5 streams"_s};
    // Same school as the row above with its campuses removed: only the campus count moves, from 1
    // to 0, and the sub text stays MPA.
    QTest::newRow("school without a campus")
        << u"sch-mpa"_s << true << QStringList{u"2"_s, u"0"_s, u"5"_s, u"2"_s}
        << QStringList{u"MPA"_s, u"5 streams"_s};
}

void TestSchools::statCardsDescribeTheCurrentSchool() {
    QFETCH(QString, schoolId);
    QFETCH(bool, withoutCampuses);
    QFETCH(QStringList, values);
    QFETCH(QStringList, subs);

    ScreenFixture f;
    // Campuses are removed and the school is chosen before the screen exists, so the test reads
    // the first fill and needs no refresh.
    if (withoutCampuses)
        f.stores.structure.campuses.removeIf(
            [&](const Campus& c) { return c.schoolId == schoolId; });
    f.school.setSchoolId(schoolId);
    Schools screen(f.context);

    QCOMPARE(stat(screen, u"statSchools"_s)->value(), values.at(0));
    QCOMPARE(stat(screen, u"statCampuses"_s)->value(), values.at(1));
    QCOMPARE(subOf(stat(screen, u"statCampuses"_s)), subs.at(0));
    QCOMPARE(stat(screen, u"statClasses"_s)->value(), values.at(2));
    // There are four values but only two sub texts, so the classes card uses index 2 of one list
    // and index 1 of the other.
    QCOMPARE(subOf(stat(screen, u"statClasses"_s)), subs.at(1));
    QCOMPARE(stat(screen, u"statAcademicYears"_s)->value(), values.at(3));
}

void TestSchools::calendarListsEveryTermOfTheSchool() {
    ScreenFixture f;
    Schools screen(f.context);

    // No school is set here, so these lines belong to the fixture's initial school.
    const Card* years = cardTitled(screen, u"Academic Years"_s);
    QVERIFY(years);
    QCOMPARE(calendarLines(years),
             (QStringList{u"2024 | Closed"_s, u"2025 | Closed"_s, u"2026 | Current"_s}));

    const Card* terms = cardTitled(screen, u"Terms — 2026"_s);
    QVERIFY(terms);
    // The 2025 term belongs to the school, so it is listed under the 2026 title too.
    QCOMPARE(calendarLines(terms), (QStringList{
                                       u"Term 3 | 25 Aug 2025 – 21 Nov 2025"_s,
                                       u"Term 1 | 5 Jan 2026 – 10 Apr 2026"_s,
                                       u"Term 2 | 4 May 2026 – 14 Aug 2026 | Current"_s,
                                       u"Term 3 | 31 Aug 2026 – 20 Nov 2026"_s,
                                   }));
}

void TestSchools::clickingACardSwitchesSchoolWhenNobodyIsSignedIn() {
    ScreenFixture f;
    Schools screen(f.context);
    screen.resize(1280, 800);
    // Showing the screen runs its layouts and gives the cards real geometry, which the simulated
    // click below depends on.
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));

    SchoolCard* current = currentCard(screen);
    QVERIFY(current);
    QCOMPARE(current->schoolId(), u"sch-nhh"_s);
    QVERIFY(labelTexts(current).contains(u"Current"_s));
    QVERIFY(labelTexts(current).contains(u"\u201CExcellence Through Discipline\u201D"_s));
    QVERIFY(labelTexts(current).contains(u"Nyandarua County"_s));
    QVERIFY(labelTexts(current).contains(u"Secondary"_s));

    SchoolCard* other = screen.findChild<SchoolCard*>(u"schoolCard-sch-mpa"_s);
    QVERIFY(other && !other->isCurrent());
    QVERIFY(!labelTexts(other).contains(u"Current"_s));
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(20, 20));

    // The click must change the school state shared through the fixture, not just the look of the
    // card.
    QCOMPARE(f.school.school().id, u"sch-mpa"_s);
    // Objects released with deleteLater stay in the tree until a DeferredDelete event reaches
    // them. Sending those events now keeps currentCard from finding a card that is already on its
    // way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(currentCard(screen)->schoolId(), u"sch-mpa"_s);
    QCOMPARE(stat(screen, u"statClasses"_s)->value(), u"5"_s);
}

void TestSchools::departmentsAndClasses() {
    ScreenFixture f;
    Schools screen(f.context);

    auto* classes = screen.findChild<QTableView*>(u"classesTable"_s);
    QCOMPARE(classes->model()->rowCount(), 4);
    QCOMPARE(classes->model()->index(0, 0).data().toString(), u"Form 1"_s);
    // Reads the alignment of the first row, so the table must have one. The result is tested with
    // & because the value may also carry a vertical flag.
    const auto alignment = [](const QTableView* t, int col) {
        return Qt::Alignment(t->model()->index(0, col).data(Qt::TextAlignmentRole).toInt());
    };
    QVERIFY(alignment(classes, 3) & Qt::AlignRight);
    auto* streams = screen.findChild<QTableView*>(u"streamsTable"_s);
    QCOMPARE(streams->model()->rowCount(), 8);
    QCOMPARE(streams->model()->index(0, 0).data().toString(), u"4 North"_s);
    QVERIFY(alignment(streams, 2) & Qt::AlignRight);

    auto* departments = screen.findChild<QTableView*>(u"departmentsTable"_s);
    QCOMPARE(departments->model()->rowCount(), 6);
    QCOMPARE(departments->model()->index(0, 1).data().toString(), u"James Mwangi"_s);
    QVERIFY(alignment(departments, 2) & Qt::AlignRight);

    // Only this school's departments go; those of other schools stay in the store and must not
    // keep the table filled.
    f.stores.structure.departments.removeIf(
        [](const Department& d) { return d.schoolId == u"sch-nhh"; });
    // Editing a store directly announces nothing, so the refresh is what makes the open screen
    // read it again.
    f.school.refresh();
    auto* stack = screen.findChild<QWidget*>(u"departmentsTab"_s)->findChild<QStackedWidget*>();
    // The cast gives null while the stack still shows another page such as the table, which turns
    // a missing empty state into a failed check.
    auto* empty = qobject_cast<EmptyState*>(stack->currentWidget());
    QVERIFY(empty);
    QCOMPARE(empty->title(), u"No departments configured"_s);
    QCOMPARE(empty->description(), u"Departments for this school will appear here."_s);
}

QTEST_MAIN(TestSchools)
#include "tst_schools.moc"
