/*
 * Tests when AsyncLoad asks for data and which answer it keeps, and how AsyncSection turns that
 * state into placeholder, content or error. ManualLoader takes the place of the service: a load
 * adds an entry to pending, and nothing comes back until the test calls that entry's done. Answers
 * can so be given late or out of order without waiting, and the length of pending counts the loads
 * started.
 */
#include "client/widgets/asyncload.h"
#include "client/widgets/asyncsection.h"
#include "client/widgets/emptystate.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

namespace {

// A loader whose answers the test hands out by hand, in any order.
struct ManualLoader {
    struct Pending {
        QVariantList inputs;
        ApiCallback done;
    };
    QList<Pending> pending;
    // When set, the list is copied into each new entry at the moment of the load; when null, the
    // entry records an empty list. The list is not owned and must stay alive while loads can
    // start.
    const QVariantList* inputs = nullptr;

    // The returned function keeps a pointer to this object, so it must outlive the AsyncLoad using
    // it. The tests declare it first, which means it is destroyed last.
    AsyncLoader loader() {
        return [this](QObject*, ApiCallback done) {
            pending.append({inputs ? *inputs : QVariantList(), done});
        };
    }
};

ApiResult success(const QString& text) {
    ApiResult r;
    r.value = text;
    return r;
}

// Fills error, the structured kind of failure with a status and a code; a plain failure text goes
// into failure instead.
ApiResult apiFailure(int status, const QString& code, const QString& message) {
    ApiResult r;
    r.error = ApiError{status, code, message};
    return r;
}

// The section's content: a label with the data's text.
ContentBuilder labelContent() {
    return [](const QJsonValue& data) -> QWidget* {
        auto* label = new QLabel(data.toString());
        label->setObjectName(u"contentLabel"_s);
        return label;
    };
}

// Missing content or a widget that is no label gives an empty string, so a comparison fails with
// readable values instead of a crash.
QString shownText(const AsyncSection& section) {
    auto* label = qobject_cast<QLabel*>(section.content());
    return label ? label->text() : QString();
}

} // namespace

class TestAsyncLoad : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyLatestAnswerApplies();
    void reloadKeepsDataButShowsPlaceholder();
    void unreachableOffersTryAgain();
    void plainFailureBecomesError();
    void disabledRequestsNothing();
    void sameInputsDoNotReload();
};

void TestAsyncLoad::onlyLatestAnswerApplies() {
    ManualLoader manual;
    AsyncLoad load(manual.loader());
    AsyncSection section(load, labelContent());
    load.setInputs({u"term-nhh-26-1"_s, 0});
    load.setInputs({u"term-nhh-26-2"_s, 0});
    // New inputs do not wait for the running load: both loads are open at once, and index 1
    // belongs to the later inputs.
    QCOMPARE(manual.pending.size(), 2);

    manual.pending[1].done(success(u"second"_s));
    QCOMPARE(load.data()->toString(), u"second"_s);
    QVERIFY(!load.loading());
    // The first answer arrives late and must not overwrite the second.
    manual.pending[0].done(success(u"first"_s));
    QCOMPARE(load.data()->toString(), u"second"_s);
    QCOMPARE(section.showing(), AsyncSection::Showing::Content);
    QCOMPARE(shownText(section), u"second"_s);
}

void TestAsyncLoad::reloadKeepsDataButShowsPlaceholder() {
    ManualLoader manual;
    AsyncLoad load(manual.loader());
    AsyncSection section(load, labelContent(), nullptr, u"Loading marks"_s);
    // No inputs have been set and nothing has been asked for, yet the placeholder already shows.
    QCOMPARE(section.showing(), AsyncSection::Showing::Placeholder);
    QCOMPARE(section.placeholder()->accessibleName(), u"Loading marks"_s);
    QCOMPARE(section.placeholder()->accessibleDescription(), u"busy"_s);

    load.setInputs({1});
    manual.pending[0].done(success(u"old"_s));
    QCOMPARE(section.showing(), AsyncSection::Showing::Content);

    load.reload();
    QCOMPARE(manual.pending.size(), 2);
    // The old value stays readable through data() during a reload, although the section no longer
    // shows it.
    QCOMPARE(load.data()->toString(), u"old"_s);
    QVERIFY(load.loading());
    QCOMPARE(section.showing(), AsyncSection::Showing::Placeholder);

    manual.pending[1].done(success(u"new"_s));
    QCOMPARE(section.showing(), AsyncSection::Showing::Content);
    QCOMPARE(shownText(section), u"new"_s);
}

void TestAsyncLoad::unreachableOffersTryAgain() {
    ManualLoader manual;
    AsyncLoad load(manual.loader());
    AsyncSection section(load, labelContent());
    // An empty list still counts as the first inputs and starts a load, so pending[0] exists on
    // the next line.
    load.setInputs({});
    // The message given here is not what the section shows; for an unreachable service it uses the
    // fixed wording checked below.
    manual.pending[0].done(apiFailure(0, u"unreachable"_s, u"Could not reach the server"_s));

    QCOMPARE(section.showing(), AsyncSection::Showing::Error);
    QCOMPARE(section.errorState()->title(), u"Cannot reach the server"_s);
    QCOMPARE(section.errorState()->description(),
             u"The API is not responding. Check that the Worker is running, then try again."_s);
    QPushButton* retry = section.findChild<QPushButton*>(u"tryAgain"_s);
    QVERIFY(retry);
    QCOMPARE(retry->text(), u"Try again"_s);
    QCOMPARE(retry->accessibleName(), u"Try again"_s);

    QTest::mouseClick(retry, Qt::LeftButton);
    // The click starts the load and clears the error at once, before any answer is given.
    QCOMPARE(manual.pending.size(), 2);
    QVERIFY(!load.error());
    QCOMPARE(section.showing(), AsyncSection::Showing::Placeholder);

    manual.pending[1].done(success(u"back"_s));
    QCOMPARE(section.showing(), AsyncSection::Showing::Content);
    QCOMPARE(shownText(section), u"back"_s);
}

void TestAsyncLoad::plainFailureBecomesError() {
    ManualLoader manual;
    AsyncLoad load(manual.loader());
    AsyncSection section(load, labelContent());
    load.setInputs({});
    ApiResult bad;
    bad.failure = u"illegal value"_s;
    manual.pending[0].done(bad);
    QVERIFY(load.error());
    // A failure without an ApiError is reported through error() too, but with api empty, and its
    // own text becomes the description.
    QVERIFY(!load.error()->api);
    QCOMPARE(load.error()->message, u"illegal value"_s);
    QCOMPARE(section.errorState()->title(), u"Something went wrong"_s);
    QCOMPARE(section.errorState()->description(), u"illegal value"_s);
}

void TestAsyncLoad::disabledRequestsNothing() {
    ManualLoader manual;
    AsyncLoad load(manual.loader());
    load.setInputs({1});
    manual.pending[0].done(success(u"kept"_s));
    // Left unanswered, so that disabling falls in the middle of a running load.
    load.setInputs({2});
    load.setEnabled(false);
    QVERIFY(!load.loading());
    load.setInputs({3});
    load.reload();
    // Still the loads for 1 and 2: while disabled, neither the new input 3 nor the reload asks for
    // anything.
    QCOMPARE(manual.pending.size(), 2);
    // The load that was running when disabled no longer counts.
    manual.pending[1].done(success(u"stale"_s));
    QCOMPARE(load.data()->toString(), u"kept"_s);

    load.setEnabled(true);
    // Enabling starts a single load, the third, which covers both the changed input and the
    // reload.
    QCOMPARE(manual.pending.size(), 3);
    QVERIFY(load.loading());
}

void TestAsyncLoad::sameInputsDoNotReload() {
    ManualLoader manual;
    AsyncLoad load(manual.loader());
    load.setInputs({u"str-nhh-f4n"_s, 3});
    // Inputs are compared by value, so an equal list built anew starts no second load.
    load.setInputs({u"str-nhh-f4n"_s, 3});
    QCOMPARE(manual.pending.size(), 1);
    // A raised data version is a new input, so the load runs again.
    load.setInputs({u"str-nhh-f4n"_s, 4});
    QCOMPARE(manual.pending.size(), 2);
}

QTEST_MAIN(TestAsyncLoad)
#include "tst_asyncload.moc"
