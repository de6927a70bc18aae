/*
 * Checks the title and description a user sees for a failed API call. The data method supplies one
 * failure per row with the expected wording, and the test method feeds it through both overloads
 * of errorPresentation, first as an ApiResult and then as a LoadError built from it. Both must
 * give the same text.
 */
#include "client/widgets/errorpresentation.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

class TestErrorPresentation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void presentation_data();
    void presentation();
};

void TestErrorPresentation::presentation_data() {
    QTest::addColumn<ApiResult>("result");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");

    // Builds a result that carries a structured error; the plain row sets just the failure text
    // instead.
    auto error = [](int status, const QString& code, const QString& message) {
        ApiResult r;
        r.error = ApiError{status, code, message};
        return r;
    };
    ApiResult plain;
    plain.failure = u"illegal value"_s;

    // Status 0 and 401 get fixed descriptions that replace the message, while the 403, 404 and 500
    // rows keep theirs.
    QTest::newRow("unreachable")
        << error(0, u"unreachable"_s, u"Could not reach the server"_s)
        << u"Cannot reach the server"_s
        << u"The API is not responding. Check that the Worker is running, then try again."_s;
    QTest::newRow("signed out") << error(401, u"unauthenticated"_s, u"Not signed in"_s)
                                << u"Signed out"_s << u"Sign in again to continue."_s;
    QTest::newRow("forbidden keeps the message") << error(403, u"forbidden"_s, u"Not your stream"_s)
                                                 << u"Not permitted"_s << u"Not your stream"_s;
    QTest::newRow("not found keeps the message")
        << error(404, u"not_found"_s, u"No such term"_s) << u"Not found"_s << u"No such term"_s;
    QTest::newRow("other status") << error(500, u"locked"_s, u"Request failed (500)"_s)
                                  << u"Something went wrong"_s << u"Request failed (500)"_s;
    QTest::newRow("plain failure") << plain << u"Something went wrong"_s << u"illegal value"_s;
}

void TestErrorPresentation::presentation() {
    QFETCH(ApiResult, result);
    QFETCH(QString, title);
    QFETCH(QString, description);
    const ErrorPresentation expected{title, description};
    QCOMPARE(errorPresentation(result), expected);
    // errorMessage() supplies the text, so for the plain row the failure string must survive this
    // conversion to reach the description.
    const LoadError asLoad{result.error, result.errorMessage()};
    QCOMPARE(errorPresentation(asLoad), expected);
}

QTEST_GUILESS_MAIN(TestErrorPresentation)
#include "tst_errorpresentation.moc"
