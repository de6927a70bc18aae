/*
 * Tests the API client over real local connections against a fake service that gives canned
 * answers and records the requests it receives. A typical test builds the service, a fixed acting
 * user and a client, runs one call through await, then checks both the result and what arrived.
 * The cases cover query text, the mapping of HTTP answers to results, timeouts, acting user and
 * headers, and when callbacks run. Tests with rows take them from the slot of the same name ending
 * in _data.
 */
#include "client/api/apiclient.h"
#include "tests/support/fakeservice.h"

#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;
using kitabora::testing::FakeService;

namespace {

// The id is public so that a test can change who is signed in between two requests; an empty
// optional stands for nobody.
class FixedUser : public ActingUserSource {
public:
    std::optional<QString> id = u"usr-001"_s;
    std::optional<QString> actingUserId() const override { return id; }
};

// Every request of these tests gets one canned raw HTTP response, and the
// fake service records what arrived, so tests see exactly what was sent.
std::unique_ptr<FakeService> cannedService(const QByteArray& rawResponse) {
    auto service = std::make_unique<FakeService>();
    service->setFallback(FakeService::Answer::rawResponse(rawResponse));
    return service;
}

// The length is computed from the body, so "42" is announced as 2 bytes. Connection: close ends
// the connection after the answer, so no request depends on one left open by an earlier request.
QByteArray response(const QByteArray& statusLine, const QByteArray& body) {
    return "HTTP/1.1 " + statusLine + "\r\nContent-Type: application/json\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// Runs one call and waits for its single answer.
ApiResult await(const std::function<void(ApiCallback)>& call) {
    // Failures here abort the run with qFatal, because QVERIFY returns without a value and so
    // cannot be used in a function that returns a result. The wait keeps the event loop running,
    // which the network replies need.
    std::optional<ApiResult> result;
    int calls = 0;
    call([&](const ApiResult& r) {
        result = r;
        ++calls;
    });
    if (!QTest::qWaitFor([&] { return result.has_value(); }, 10000))
        qFatal("no answer");
    // One more pass through the event loop, so that a second answer already queued is counted
    // before the check.
    QTest::qWait(0);
    if (calls != 1)
        qFatal("answered more than once");
    return *result;
}

} // namespace

class TestApiClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withQuery_data();
    void withQuery();
    void failures_data();
    void failures();
    void unreachableServer();
    void silentServerTimesOut_data();
    void silentServerTimesOut();
    void requestWithoutUser();
    void nobodySignedInSendsNothing();
    void baseTrailingSlashesTrimmed();
    void headerOrder_data();
    void headerOrder();
    void destroyedContextGetsNoCallback();
    void postWriteTargetsWritesPath();
};

// The rows fix which parameters are dropped, which of two duplicates counts, and how values are
// encoded.
void TestApiClient::withQuery_data() {
    QTest::addColumn<std::optional<QueryParams>>("params");
    QTest::addColumn<QString>("expected");

    QTest::newRow("params absent") << std::optional<QueryParams>() << u"/api/marks"_s;
    // An invalid QVariant and an empty string are both left out, so four parameters become two,
    // and "term 2" is sent as term+2.
    QTest::newRow("absent and empty skipped, space as plus")
        << std::optional<QueryParams>(QueryParams{{u"assessmentId"_s, u"ass-1"_s},
                                                  {u"subjectId"_s, QVariant()},
                                                  {u"studentId"_s, u""_s},
                                                  {u"termId"_s, u"term 2"_s}})
        << u"/api/marks?assessmentId=ass-1&termId=term+2"_s;
    QTest::newRow("everything skipped gives no question mark")
        << std::optional<QueryParams>(QueryParams{{u"a"_s, QVariant()}, {u"b"_s, u""_s}})
        << u"/api/marks"_s;
    QTest::newRow("empty list gives no question mark")
        << std::optional<QueryParams>(QueryParams{}) << u"/api/marks"_s;
    // The position comes from the first occurrence and the value from the last: a=1, b=2, a=3
    // becomes a=3&b=2.
    QTest::newRow("later duplicate replaces earlier in its place")
        << std::optional<QueryParams>(
               QueryParams{{u"a"_s, u"1"_s}, {u"b"_s, u"2"_s}, {u"a"_s, u"3"_s}})
        << u"/api/marks?a=3&b=2"_s;
    // An empty value is skipped before duplicates are merged, so it cannot erase the earlier a=1.
    QTest::newRow("skipped duplicate keeps earlier value")
        << std::optional<QueryParams>(QueryParams{{u"a"_s, u"1"_s}, {u"a"_s, u""_s}})
        << u"/api/marks?a=1"_s;
    // A space is written as a plus, so a real plus must become %2B or the receiver would read it
    // as a space.
    QTest::newRow("reserved characters percent-encoded")
        << std::optional<QueryParams>(QueryParams{{u"q"_s, u"a&b=c+d/e?f#g%"_s}})
        << u"/api/marks?q=a%26b%3Dc%2Bd%2Fe%3Ff%23g%25"_s;
    // The letter U+00EF is the two bytes C3 AF in UTF-8, and each is escaped by itself.
    QTest::newRow("non-ASCII as UTF-8 bytes")
        << std::optional<QueryParams>(QueryParams{{u"name"_s, u"Njoroge Wa\u00EFru"_s}})
        << u"/api/marks?name=Njoroge+Wa%C3%AFru"_s;
    // The value 1e7 is a double; it must come out as 10000000 and not in exponent form.
    QTest::newRow("numbers in decimal, booleans as words")
        << std::optional<QueryParams>(QueryParams{
               {u"n"_s, 12}, {u"x"_s, 2.5}, {u"big"_s, 1e7}, {u"on"_s, true}, {u"off"_s, false}})
        << u"/api/marks?n=12&x=2.5&big=10000000&on=true&off=false"_s;
}

// The call is qualified because inside this class the plain name means the test slot, which hides
// the free function.
void TestApiClient::withQuery() {
    QFETCH(std::optional<QueryParams>, params);
    QFETCH(QString, expected);
    QCOMPARE(kitabora::withQuery(u"/api/marks"_s, params), expected);
}

// A status of -1 marks a row that expects no API error; only then are plainFailure and value
// compared. Rows with a real status check code and message instead, so their value column has no
// effect.
void TestApiClient::failures_data() {
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("plainFailure");
    QTest::addColumn<QJsonValue>("value");

    // Undefined means that there is no value, which differs from a JSON null sent by the server.
    const QJsonValue none(QJsonValue::Undefined);
    QTest::newRow("500 envelope with code only")
        << response("500 Internal Server Error", R"({"error":{"code":"locked"}})")
        << QByteArray("GET") << 500 << u"locked"_s << u"Request failed (500)"_s << false << none;
    // An error page that is not JSON must not hide the status: code and message fall back to their
    // defaults, with 403 in the message.
    QTest::newRow("403 body not JSON")
        << response("403 Forbidden", "<html>Forbidden</html>") << QByteArray("GET") << 403
        << u"error"_s << u"Request failed (403)"_s << false << none;
    QTest::newRow("404 full envelope")
        << response("404 Not Found", R"({"error":{"code":"not_found","message":"No such stream"}})")
        << QByteArray("GET") << 404 << u"not_found"_s << u"No such stream"_s << false << none;
    // Null members count as missing ones; they must not turn into empty texts.
    QTest::newRow("409 null members keep defaults")
        << response("409 Conflict", R"({"error":{"code":null,"message":null}})")
        << QByteArray("GET") << 409 << u"error"_s << u"Request failed (409)"_s << false << none;
    QTest::newRow("400 empty body") << response("400 Bad Request", "") << QByteArray("POST") << 400
                                    << u"error"_s << u"Request failed (400)"_s << false << none;
    // Written out by hand because response() would add a content type and length, which an answer
    // without a body does not have.
    QTest::newRow("204 to a POST has no value and no error")
        << QByteArray("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n") << QByteArray("POST")
        << -1 << QString() << QString() << false << none;
    // The HTTP exchange succeeded, so the broken body is reported as a failure text and not as an
    // API error with a status.
    QTest::newRow("200 with invalid JSON is a plain failure")
        << response("200 OK", "{\"students\": [") << QByteArray("GET") << -1 << QString()
        << QString() << true << none;
    QTest::newRow("200 object") << response("200 OK", R"({"ok":true})") << QByteArray("GET") << -1
                                << QString() << QString() << false
                                << QJsonValue(QJsonObject{{u"ok"_s, true}});
    // A bare number is valid JSON at the top level and must not be refused for being neither
    // object nor array.
    QTest::newRow("200 bare scalar") << response("200 OK", "42") << QByteArray("GET") << -1
                                     << QString() << QString() << false << QJsonValue(42);
}

void TestApiClient::failures() {
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, method);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(bool, plainFailure);
    QFETCH(QJsonValue, value);

    const auto server = cannedService(reply);
    FixedUser user;
    ApiClient api(server->baseUrl(), user);
    const ApiResult r = await([&](ApiCallback done) {
        if (method == "POST")
            api.apiPost(this, u"/api/marks"_s, QJsonObject{{u"id"_s, u"ass-1"_s}}, done);
        else
            api.apiGet(this, u"/api/marks"_s, std::nullopt, done);
    });

    // An API error and a plain failure exclude each other, and errorMessage() must give the text
    // of whichever is present.
    if (status >= 0) {
        QVERIFY(r.error);
        QCOMPARE(r.error->status, status);
        QCOMPARE(r.error->code, code);
        QCOMPARE(r.error->message, message);
        QCOMPARE(r.errorMessage(), message);
        QVERIFY(!r.failure);
        return;
    }
    QVERIFY(!r.error);
    QCOMPARE(bool(r.failure), plainFailure);
    if (plainFailure) {
        QVERIFY(!r.failure->isEmpty());
        QCOMPARE(r.errorMessage(), *r.failure);
    }
    QCOMPARE(r.value, value);
}

void TestApiClient::unreachableServer() {
    // Listening and closing again yields a port number that was free a moment ago, so the
    // connection should be refused at once.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    FixedUser user;
    ApiClient api(u"http://127.0.0.1:"_s + QString::number(port), user);
    const ApiResult r =
        await([&](ApiCallback done) { api.apiGet(this, u"/api/session"_s, {}, done); });
    QVERIFY(r.error);
    // Status 0 tells a server that never answered from any real HTTP status.
    QCOMPARE(*r.error, (ApiError{0, u"unreachable"_s, u"Could not reach the server"_s}));
}

// Both rows must end in the same error. In the second the header announces 50 bytes but only 4
// arrive, so the client is still waiting for 46 when the limit strikes.
void TestApiClient::silentServerTimesOut_data() {
    QTest::addColumn<QByteArray>("partial");
    QTest::newRow("accepts and says nothing") << QByteArray();
    // The status line has come, the rest never does: still unreachable, not a
    // parse failure of half an answer.
    QTest::newRow("stops half-way through the answer") << QByteArray(
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 50\r\n\r\n{\"us");
}

void TestApiClient::silentServerTimesOut() {
    QFETCH(QByteArray, partial);
    FakeService server;
    server.setFallback(partial.isEmpty() ? FakeService::Answer::never()
                                         : FakeService::Answer::stalled(partial));
    FixedUser user;
    ApiClient api(server.baseUrl(), user);
    // The default limit is checked before it is replaced. The 300 ms keep the test short and lie
    // well below the 10 seconds after which await aborts.
    QCOMPARE(api.requestTimeLimit(), kRequestTimeLimit);
    api.setRequestTimeLimit(std::chrono::milliseconds(300));
    QSignalSpy finished(&api, &ApiClient::requestFinished);
    const ApiResult r =
        await([&](ApiCallback done) { api.apiGet(this, u"/api/session"_s, {}, done); });
    QVERIFY(r.error);
    QCOMPARE(*r.error, (ApiError{0, u"unreachable"_s, u"Could not reach the server"_s}));
    // One recorded request shows that the client did not try again after the timeout. The next two
    // checks show that the request left the in-flight count and was announced as finished once.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(api.requestsInFlight(), 0);
    QCOMPARE(finished.size(), 1);
}

// With withoutUser set, a request goes out even when nobody is signed in, as a list read before
// sign-in needs. An empty list of header values means that the header was not sent.
void TestApiClient::requestWithoutUser() {
    const auto server = cannedService(response("200 OK", R"({"schools":[]})"));
    FixedUser user;
    user.id.reset(); // nobody is signed in
    ApiClient api(server->baseUrl(), user);
    ApiRequestOptions options;
    options.withoutUser = true;
    const ApiResult r = await([&](ApiCallback done) {
        api.apiRequest(this, u"GET"_s, u"/api/sign-in/accounts"_s, options, done);
    });
    QVERIFY(r.ok());
    QCOMPARE(server->lastRequest().headerValues("x-kitabora-user"), QList<QByteArray>());

    // Someone signed in changes nothing: the list is read without a user.
    user.id = u"usr-001"_s;
    QVERIFY(await([&](ApiCallback done) {
                api.apiRequest(this, u"GET"_s, u"/api/sign-in/accounts"_s, options, done);
            }).ok());
    QCOMPARE(server->lastRequest().headerValues("x-kitabora-user"), QList<QByteArray>());
}

// An ordinary request without an acting user is answered by the client itself with a 401, and no
// connection to the server is made.
void TestApiClient::nobodySignedInSendsNothing() {
    const auto server = cannedService(response("200 OK", "{}"));
    FixedUser user;
    user.id.reset();
    ApiClient api(server->baseUrl(), user);
    bool answered = false;
    std::optional<ApiResult> result;
    api.apiPost(this, u"/api/marks"_s, QJsonObject{}, [&](const ApiResult& r) {
        answered = true;
        result = r;
    });
    // Checked straight after the call, before the event loop runs again: a callback run inside
    // apiPost would reach callers that have not finished their own setup.
    QVERIFY2(!answered, "the answer must arrive asynchronously, after the call returns");
    QTRY_VERIFY(answered);
    QCOMPARE(*result->error, (ApiError{401, u"unauthenticated"_s, u"Not signed in"_s}));
    QVERIFY(result->error->isAuthProblem());
    // The service would have answered 200, so the 401 above together with zero connections proves
    // that the refusal is local.
    QCOMPARE(server->connections(), 0);

    // The acting user is read when each request starts: signing in again works.
    user.id = u"usr-002"_s;
    const ApiResult later =
        await([&](ApiCallback done) { api.apiGet(this, u"/api/session"_s, {}, done); });
    QVERIFY(later.ok());
    QCOMPARE(server->lastRequest().headerValues("x-kitabora-user"), QList<QByteArray>{"usr-002"});
}

// Two slashes are added to the base address. Both must go, or the joined path would start with
// three slashes instead of one.
void TestApiClient::baseTrailingSlashesTrimmed() {
    const auto server = cannedService(response("200 OK", "{}"));
    FixedUser user;
    ApiClient api(server->baseUrl() + u"//"_s, user);
    QCOMPARE(api.baseUrl(), server->baseUrl());
    const ApiResult r = await([&](ApiCallback done) {
        api.apiGet(this, u"/api/marks"_s, QueryParams{{u"termId"_s, u"term 2"_s}}, done);
    });
    QVERIFY(r.ok());
    QCOMPARE(server->lastRequest().requestLine,
             QByteArray("GET /api/marks?termId=term+2 HTTP/1.1"));
}

void TestApiClient::headerOrder_data() {
    QTest::addColumn<bool>("withBody");
    QTest::addColumn<QByteArray>("accessKey");
    QTest::newRow("GET without body") << false << QByteArray();
    QTest::newRow("POST with body and access key") << true << QByteArray("k-123");
}

// The caller passes headers that compete with the client's own. The acting user's id must win over
// usr-999, an unrelated header such as X-Trace must pass through, and Content-Type depends on
// whether there is a body.
void TestApiClient::headerOrder() {
    QFETCH(bool, withBody);
    QFETCH(QByteArray, accessKey);
    const auto server = cannedService(response("200 OK", "{}"));
    FixedUser user;
    ApiClient api(server->baseUrl(), user);
    api.setAccessKey(accessKey);
    ApiRequestOptions options;
    options.headers = {
        {"X-Kitabora-User", "usr-999"}, {"X-Trace", "t-1"}, {"Content-Type", "text/plain"}};
    if (withBody)
        options.body = R"({"assessmentId":"ass-1"})";
    const ApiResult r = await([&](ApiCallback done) {
        api.apiRequest(this, withBody ? u"POST"_s : u"GET"_s, u"/api/marks"_s, options, done);
    });
    QVERIFY(r.ok());
    QCOMPARE(server->lastRequest().headerValues("x-kitabora-user"), QList<QByteArray>{"usr-001"});
    QCOMPARE(server->lastRequest().headerValues("x-trace"), QList<QByteArray>{"t-1"});
    // An empty access key means that no key header is sent, not a header with an empty value.
    const QList<QByteArray> expectedKey =
        accessKey.isEmpty() ? QList<QByteArray>() : QList<QByteArray>{accessKey};
    QCOMPARE(server->lastRequest().headerValues("x-kitabora-access-key"), expectedKey);
    const QList<QByteArray> contentType = server->lastRequest().headerValues("content-type");
    // With a body the client's JSON type replaces the caller's text/plain, leaving one value and
    // not two. The body must arrive byte for byte as given.
    if (withBody) {
        QCOMPARE(contentType, QList<QByteArray>{"application/json"});
        QVERIFY(server->lastRequest().raw.endsWith(*options.body));
    } else {
        // Only the caller's own extra header; the client adds none without a body.
        QCOMPARE(contentType, QList<QByteArray>{"text/plain"});
    }
}

// The context object ties a callback to the life of the screen that asked; once it is deleted, the
// answer must be dropped.
void TestApiClient::destroyedContextGetsNoCallback() {
    const auto server = cannedService(response("200 OK", "{}"));
    FixedUser user;
    ApiClient api(server->baseUrl(), user);
    // The spy watches the network manager, not the callback, so the test can tell when the reply
    // is over although nobody is called. This relies on the manager being a child object of the
    // client.
    auto* network = api.findChild<QNetworkAccessManager*>();
    QVERIFY(network);
    QSignalSpy finished(network, &QNetworkAccessManager::finished);
    bool called = false;
    auto* screen = new QObject;
    api.apiGet(screen, u"/api/session"_s, {}, [&](const ApiResult&) { called = true; });
    // Deleted before the event loop runs again, so the answer cannot have been delivered yet.
    delete screen;
    QVERIFY(finished.wait(10000));
    // Gives a callback that was queued by mistake the chance to run before the check that none
    // did.
    QCoreApplication::processEvents();
    // The request still reached the service, so the missing callback is not due to a call that was
    // never sent.
    QCOMPARE(server->requests().size(), 1);
    QVERIFY(!called);
}

// The kind of write becomes the last part of the path, the record is the body, and the write id
// travels in a header of its own. The null context shows that a write can be reported without a
// screen to tie it to.
void TestApiClient::postWriteTargetsWritesPath() {
    const auto server = cannedService(response("500 Internal Server Error", "{}"));
    FixedUser user;
    ApiClient api(server->baseUrl(), user);
    std::optional<ApiResult> outcome;
    api.postWrite(nullptr, u"assessments"_s,
                  QJsonObject{{u"id"_s, u"ass-1"_s}, {u"isLocked"_s, true}}, u"w-1"_s,
                  [&](const ApiResult& r) { outcome = r; });
    QTRY_COMPARE(server->requests().size(), 1);
    QCOMPARE(server->lastRequest().requestLine,
             QByteArray("POST /api/writes/assessments HTTP/1.1"));
    // QJsonObject keeps its keys sorted, so id comes before isLocked whatever the order in the
    // call, and the text can be compared exactly.
    QVERIFY(server->lastRequest().raw.endsWith(R"({"id":"ass-1","isLocked":true})"));
    QVERIFY(server->lastRequest().raw.contains("X-Kitabora-Write-Id: w-1\r\n"));
    // The outcome is reported, failure included.
    QTRY_VERIFY(outcome.has_value());
    QCOMPARE(outcome->error->status, 500);
}

// The guiless main creates a QCoreApplication, which gives the network code its event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_apiclient.moc"
