/*
 * Types and clicks its way through a grading editor, then compares what the editor shows with what
 * the stores hold. enterBands fills the rows, the save button is clicked, and the result is read
 * back twice: cutoffsOf from the stored scale and shownCutoffs from the widgets. Both write a band
 * as grade@cutoff, so the lists can be compared directly, order included. The tests that sign in
 * share one fake service, prepared before the first of them runs, but each has its own fixture. A
 * refused save is checked immediately, while an accepted one must first wait for the changes to
 * settle.
 */
#include "tests/client/support/screenfixture.h"

#include "client/frame/changes.h"
#include "client/screens/settings/gradingeditor.h"
#include "client/widgets/badge.h"
#include "tests/client/support/sessionanswers.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace kitabora;
using namespace kitabora::testing;

namespace {

// The stores are read back under this id, so it has to be the school that usr-001 signs in to.
const QString kNhh = u"sch-nhh"_s;

// Rows count from 1: the second band's cutoff is bandMinScore-2. findChild gives null for an
// unknown name, so ask only for rows the editor is showing.
QLineEdit* field(GradingEditor& editor, const QString& kind, int row) {
    return editor.findChild<QLineEdit*>(kind + u"-"_s + QString::number(row));
}

// Selecting everything first lets one Backspace clear a prefilled value. With empty text the field
// stays cleared, which the "cleared cutoff" case relies on.
void typeInto(QLineEdit* edit, const QString& text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
}

// A failed QVERIFY2 returns from this helper only; the calling test carries on with its next
// statement.
void click(GradingEditor& editor, const QString& name) {
    auto* button = editor.findChild<QPushButton*>(name);
    QVERIFY2(button, qPrintable(name));
    QTest::mouseClick(button, Qt::LeftButton);
}

// Replaces every row of the editor with the given ones, typing as a user does.
void enterBands(GradingEditor& editor, const QStringList& grades, const QStringList& cutoffs) {
    // Removing the first row repeatedly works because the remaining rows are renumbered from 1
    // after each removal.
    while (!editor.rows().isEmpty())
        click(editor, u"removeBand-1"_s);
    // Both lists must have the same length, since at() does not accept an index past the end. A
    // new band is expected last, so entry 0 goes into row 1.
    for (int i = 0; i < grades.size(); ++i) {
        click(editor, u"addBand"_s);
        typeInto(field(editor, u"bandGrade"_s, i + 1), grades.at(i));
        typeInto(field(editor, u"bandMinScore"_s, i + 1), cutoffs.at(i));
    }
}

QStringList cutoffsOf(const QList<GradeBand>& bands) {
    QStringList out;
    for (const GradeBand& b : bands)
        out.append(b.grade + u"@"_s + QString::number(b.minScore));
    return out;
}

QStringList shownCutoffs(GradingEditor& editor) {
    QStringList out;
    for (int r = 1; r <= editor.rows().size(); ++r)
        out.append(field(editor, u"bandGrade"_s, r)->text() + u"@"_s +
                   field(editor, u"bandMinScore"_s, r)->text());
    return out;
}

} // namespace

class TestGradingEditor : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test runs the function once for each row that the _data slot of the same name adds.
    void refusesInvalidBands_data();
    void refusesInvalidBands();
    void savesSortedAndRecomputes_data();
    void savesSortedAndRecomputes();
    void followsRoleAndSystem_data();
    void followsRoleAndSystem();
    void resetsWhenTheSchoolChanges();

private:
    // Signs in through the in-process service and waits for the school's data.
    std::unique_ptr<ScreenFixture> signedIn(const QString& userId);

    // Fixtures are built on this service's address, so it has to outlive them; being a member, it
    // lasts through all the tests.
    std::unique_ptr<FakeService> m_service;
};

void TestGradingEditor::initTestCase() {
    m_service = sessionService();
    // The reply holds no bands, so the scale compared after a save cannot have come from it.
    m_service->answer(u"/api/writes/grading"_s,
                      FakeService::Answer::json(QJsonObject{{u"ok"_s, true}}));
}

// The result of signIn is not checked here, so callers verify the user before relying on the
// school's data.
std::unique_ptr<ScreenFixture> TestGradingEditor::signedIn(const QString& userId) {
    auto f = std::make_unique<ScreenFixture>(m_service->baseUrl());
    f->signIn(userId);
    return f;
}

void TestGradingEditor::refusesInvalidBands_data() {
    QTest::addColumn<QStringList>("grades");
    QTest::addColumn<QStringList>("cutoffs");
    QTest::addColumn<QString>("message");

    QTest::newRow("no band") << QStringList{} << QStringList{}
                             << u"At least one band is required."_s;
    // Three spaces count as no name, so the check must look past blanks.
    QTest::newRow("blank grade name")
        << QStringList{u"A"_s, u"   "_s} << QStringList{u"80"_s, u"0"_s}
        << u"Every band needs a grade name."_s;
    QTest::newRow("cutoff not a number")
        << QStringList{u"A"_s, u"E"_s} << QStringList{u"eighty"_s, u"0"_s}
        << u"Cutoffs must be between 0 and 100."_s;
    // 101 and the -1 below lie just outside the two ends of the range.
    QTest::newRow("cutoff above 100")
        << QStringList{u"A"_s, u"E"_s} << QStringList{u"101"_s, u"0"_s}
        << u"Cutoffs must be between 0 and 100."_s;
    QTest::newRow("cutoff below 0") << QStringList{u"A"_s, u"E"_s} << QStringList{u"80"_s, u"-1"_s}
                                    << u"Cutoffs must be between 0 and 100."_s;
    // Names, range and the band at 0 are all in order here, so only the repeated 60 can cause the
    // refusal.
    QTest::newRow("shared cutoff")
        << QStringList{u"A"_s, u"B"_s, u"C"_s, u"E"_s}
        << QStringList{u"80"_s, u"60"_s, u"60"_s, u"0"_s} << u"Two bands share the same cutoff."_s;
    // With 40 as the lowest cutoff, a score such as 39 would have no grade.
    QTest::newRow("no band at 0") << QStringList{u"A"_s, u"B"_s, u"C"_s}
                                  << QStringList{u"80"_s, u"60"_s, u"40"_s}
                                  << u"One band must start at 0 so every score maps to a grade."_s;
    // The first row breaks two rules, an empty name and a cutoff of 200. Expecting the name
    // message fixes the order of the checks.
    QTest::newRow("blank name reported before a bad cutoff")
        << QStringList{u""_s, u"E"_s} << QStringList{u"200"_s, u"0"_s}
        << u"Every band needs a grade name."_s;
}

void TestGradingEditor::refusesInvalidBands() {
    QFETCH(QStringList, grades);
    QFETCH(QStringList, cutoffs);
    QFETCH(QString, message);

    auto f = signedIn(u"usr-001"_s);
    QVERIFY(f->user.user());
    // Scale and data version are noted before the editor exists, so that the refusal can be shown
    // to have changed neither.
    const QStringList before = cutoffsOf(gradingScale(f->stores, kNhh).bands);
    const int version = f->school.dataVersion();
    GradingEditor editor(f->context);
    enterBands(editor, grades, cutoffs);
    click(editor, u"saveGradingConfig"_s);

    // value(0) yields an empty pair when there is no toast, so the comparison fails instead of
    // reading past the end.
    QCOMPARE(f->toastTexts().value(0), qMakePair(u"Grading config not saved"_s, message));
    QCOMPARE(f->toastTexts().size(), 1);
    QCOMPARE(cutoffsOf(gradingScale(f->stores, kNhh).bands), before);
    QCOMPARE(f->school.dataVersion(), version);
    QCOMPARE(editor.rows().size(), grades.size()); // the working copy stays for correction
}

void TestGradingEditor::savesSortedAndRecomputes_data() {
    QTest::addColumn<QStringList>("grades");
    QTest::addColumn<QStringList>("cutoffs");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QString>("gradeOf60");

    // 60 reaches C at 50 but not A at 80.
    QTest::newRow("entered lowest first")
        << QStringList{u"E"_s, u"A"_s, u"C"_s} << QStringList{u"0"_s, u"80"_s, u"50"_s}
        << QStringList{u"A@80"_s, u"C@50"_s, u"E@0"_s} << u"C"_s;
    // The empty cutoff becomes 0, which also satisfies the rule that one band starts there. 60 is
    // below 70, so it is a Fail.
    QTest::newRow("cleared cutoff counts as 0")
        << QStringList{u"Pass"_s, u"Fail"_s} << QStringList{u"70"_s, u""_s}
        << QStringList{u"Pass@70"_s, u"Fail@0"_s} << u"Fail"_s;
    QTest::newRow("decimal cutoff") << QStringList{u"A"_s, u"E"_s} << QStringList{u"59.5"_s, u"0"_s}
                                    << QStringList{u"A@59.5"_s, u"E@0"_s} << u"A"_s;
}

void TestGradingEditor::savesSortedAndRecomputes() {
    QFETCH(QStringList, grades);
    QFETCH(QStringList, cutoffs);
    QFETCH(QStringList, saved);
    QFETCH(QString, gradeOf60);

    auto f = signedIn(u"usr-001"_s);
    QVERIFY(f->user.user());
    const int version = f->school.dataVersion();
    GradingEditor editor(f->context);
    enterBands(editor, grades, cutoffs);
    // The spy has to exist before the click, or a signal sent early would be missed and the wait
    // would run out.
    QSignalSpy settled(&f->changes, &Changes::settled);
    click(editor, u"saveGradingConfig"_s);
    // "Saved" is said once the service has stored the scale.
    QVERIFY(f->toastTexts().isEmpty());
    QVERIFY(settled.wait(10000));

    QCOMPARE(f->toastTexts().value(0),
             qMakePair(u"Grading configuration saved"_s,
                       u"8-4-4 scale for Nyandarua Hills High School updated."_s));
    QCOMPARE(cutoffsOf(gradingScale(f->stores, kNhh).bands), saved);
    // The editor's own rows must take the sorted order too, not stay as they were typed.
    QCOMPARE(shownCutoffs(editor), saved);
    QCOMPARE(gradingScale(f->stores, kNhh).system, u"8-4-4"_s);
    // One save raises the version by exactly one.
    QCOMPARE(f->school.dataVersion(), version + 1);
    QCOMPARE(gradeFor(f->stores, kNhh, 60).grade, gradeOf60);
    // Added bands carry points 0 on this scale.
    for (const GradeBand& band : gradingScale(f->stores, kNhh).bands)
        QCOMPARE(band.points, std::optional<int>(0));
}

void TestGradingEditor::followsRoleAndSystem_data() {
    QTest::addColumn<QString>("userId");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("headers");

    QTest::newRow("principal, 8-4-4")
        << u"usr-001"_s << true << u"8-4-4"_s
        << QStringList{u"Grade"_s, u"Min Score (%)"_s, u"Points"_s, u"Remark"_s, QString()};
    QTest::newRow("administrator sees but cannot change")
        << u"usr-013"_s << false << u"8-4-4"_s
        << QStringList{u"Grade"_s, u"Min Score (%)"_s, u"Points"_s, u"Remark"_s, QString()};
    // Without points the table has four columns instead of five; the empty last header belongs to
    // a column without a title.
    QTest::newRow("principal, CBC has no points")
        << u"usr-014"_s << true << u"CBC"_s
        << QStringList{u"Level"_s, u"Min Score (%)"_s, u"Remark"_s, QString()};
}

void TestGradingEditor::followsRoleAndSystem() {
    QFETCH(QString, userId);
    QFETCH(bool, editable);
    QFETCH(QString, system);
    QFETCH(QStringList, headers);

    auto f = signedIn(userId);
    QVERIFY(f->user.user() && f->user.user()->id == userId);
    GradingEditor editor(f->context);

    QCOMPARE(editor.findChild<Badge*>(u"gradingSystemBadge"_s)->text(), system);
    auto* table = editor.findChild<QTableWidget*>(u"gradingBandsTable"_s);
    QStringList shown;
    // A column without a header item returns null, which is read as an empty title to match the
    // expected list.
    for (int c = 0; c < table->columnCount(); ++c)
        shown.append(table->horizontalHeaderItem(c) ? table->horizontalHeaderItem(c)->text()
                                                    : QString());
    QCOMPARE(shown, headers);
    // The school comes from the fixture because the CBC case does not use the scale of kNhh.
    QCOMPARE(editor.rows().size(), gradingScale(f->stores, f->school.school().id).bands.size());
    QVERIFY(editor.findChild<QLabel*>(u"gradingIntro"_s)
                ->text()
                .startsWith(system == u"8-4-4"
                                ? u"Named grades with score cutoffs and points."_s
                                : u"CBC performance levels with score cutoffs — no points."_s));

    const QList<QLineEdit*> fields = editor.findChildren<QLineEdit*>();
    const QList<QPushButton*> buttons = editor.findChildren<QPushButton*>();
    // Without this check, the loop over the fields would pass with nothing to look at.
    QVERIFY(!fields.isEmpty());
    // One remove button for each row, plus the add and save buttons.
    QCOMPARE(buttons.size(), editor.rows().size() + 2);
    for (QWidget* w : fields)
        QCOMPARE(w->isEnabled(), editable);
    for (QPushButton* b : buttons) {
        QCOMPARE(b->isEnabled(), editable);
        QVERIFY(!b->accessibleName().isEmpty());
    }
    // Calls the methods directly, so the refusal must come from the editor itself and not just
    // from disabled widgets. removeBand counts from 0, unlike the row names.
    if (!editable) {
        const QStringList before = cutoffsOf(gradingScale(f->stores, kNhh).bands);
        QVERIFY(!editor.save());
        editor.removeBand(0);
        QCOMPARE(cutoffsOf(gradingScale(f->stores, kNhh).bands), before);
        QCOMPARE(editor.rows().size(), before.size());
    }
}

void TestGradingEditor::resetsWhenTheSchoolChanges() {
    ScreenFixture f; // nobody signed in: the school may be switched
    GradingEditor editor(f.context);
    QCOMPARE(shownCutoffs(editor).first(), u"A@80"_s);

    // There is no wait after this call, so the editor has to rebuild its rows and badge before
    // setSchoolId returns.
    f.school.setSchoolId(u"sch-mpa"_s);
    QCOMPARE(shownCutoffs(editor), (QStringList{u"EE@80"_s, u"ME@60"_s, u"AE@40"_s, u"BE@0"_s}));
    QCOMPARE(editor.findChild<Badge*>(u"gradingSystemBadge"_s)->text(), u"CBC"_s);
}

QTEST_MAIN(TestGradingEditor)
#include "tst_gradingeditor.moc"
