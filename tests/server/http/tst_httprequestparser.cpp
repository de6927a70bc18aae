/*
 * Feeds request heads to HttpRequestParser as plain byte arrays and checks the state, the parsed
 * fields and the refusal status. Each test builds a new parser and makes one parseHead call: Head
 * means the blank line was found, NeedMore that it is still to come, Failed that the head is
 * refused. The tests read head() only after Head and failure() only after Failed. Qt Test pairs
 * each slot ending in _data with the slot of the same name and runs that slot once per row.
 */
#include "server/http/httprequestparser.h"

#include <QtTest>

using namespace kitabora;

class TestHttpRequestParser : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsAHead() {
        HttpRequestParser parser;
        // The user header has two spaces before its value and one after, to check trimming. The
        // seven body bytes follow the blank line directly, as they can when head and body arrive
        // in one read.
        const QByteArray text = "POST /api/marks?x=1 HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                                "X-Kitabora-User:  usr-001 \r\nContent-Length: 7\r\n\r\n{\"a\":1}";
        QCOMPARE(parser.parseHead(text), HttpRequestParser::State::Head);
        const HttpHead& head = parser.head();
        QCOMPARE(head.method, QByteArray("POST"));
        QCOMPARE(head.target, QByteArray("/api/marks?x=1"));
        // The name is asked for in lower case though it was sent in mixed case, so the lookup has
        // to ignore case.
        QCOMPARE(head.header("x-kitabora-user"), QByteArray("usr-001"));
        QCOMPARE(head.contentLength, 7);
        QVERIFY(head.keepAlive);
        // The count runs through the blank line, so it is also the offset at which the body
        // starts.
        QCOMPARE(parser.headBytes(), text.size() - 7);
    }

    void waitsForTheRestOfAHead() {
        HttpRequestParser parser;
        // The Host line is complete, but the empty line that ends a head is missing.
        QCOMPARE(parser.parseHead("GET /api/session HTTP/1.1\r\nHost: x\r\n"),
                 HttpRequestParser::State::NeedMore);
    }

    void keepAliveFollowsVersionAndConnection_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("keepAlive");
        QTest::newRow("1.1") << QByteArray("GET / HTTP/1.1\r\nHost: x\r\n\r\n") << true;
        QTest::newRow("1.1 close")
            << QByteArray("GET / HTTP/1.1\r\nConnection: close\r\n\r\n") << false;
        QTest::newRow("1.0") << QByteArray("GET / HTTP/1.0\r\n\r\n") << false;
        QTest::newRow("1.0 keep-alive")
            << QByteArray("GET / HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n") << true;
    }

    void keepAliveFollowsVersionAndConnection() {
        QFETCH(QByteArray, text);
        QFETCH(bool, keepAlive);
        HttpRequestParser parser;
        QCOMPARE(parser.parseHead(text), HttpRequestParser::State::Head);
        QCOMPARE(parser.head().keepAlive, keepAlive);
    }

    // Framing a server and a proxy could read differently is refused.
    void refusesBadFraming_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("status");
        QTest::newRow("bare LF") << QByteArray("GET / HTTP/1.1\nHost: x\n\n") << 400;
        QTest::newRow("bare LF inside")
            << QByteArray("GET / HTTP/1.1\r\nHost: x\nX: y\r\n\r\n") << 400;
        QTest::newRow("length and chunked") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\n"
                                                          "Transfer-Encoding: chunked\r\n\r\n")
                                            << 400;
        QTest::newRow("chunked alone")
            << QByteArray("POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n") << 411;
        QTest::newRow("negative length")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: -1\r\n\r\n") << 400;
        // QByteArray's own number conversion accepts a leading plus, so a parser relying on it
        // alone would read 5 here.
        QTest::newRow("length with a sign")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: +5\r\n\r\n") << 400;
        QTest::newRow("two different lengths")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 5\r\nContent-Length: 6\r\n\r\n")
            << 400;
        // Refused although both values agree.
        QTest::newRow("length list")
            << QByteArray("POST / HTTP/1.1\r\nContent-Length: 5, 5\r\n\r\n") << 400;
        QTest::newRow("folded header")
            << QByteArray("GET / HTTP/1.1\r\nX-A: 1\r\n  continued\r\n\r\n") << 400;
        QTest::newRow("space before colon")
            << QByteArray("GET / HTTP/1.1\r\nHost : x\r\n\r\n") << 400;
        // Two spaces in a row leave an empty target between them.
        QTest::newRow("no path") << QByteArray("GET  HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("absolute form") << QByteArray("GET http://x/ HTTP/1.1\r\n\r\n") << 400;
        QTest::newRow("other version") << QByteArray("GET / HTTP/2.0\r\n\r\n") << 505;
    }

    void refusesBadFraming() {
        QFETCH(QByteArray, text);
        QFETCH(int, status);
        HttpRequestParser parser;
        QCOMPARE(parser.parseHead(text), HttpRequestParser::State::Failed);
        QCOMPARE(parser.failure().status, status);
    }

    void refusesAHugeHead() {
        HttpRequestParser parser(1024);
        // The text is 16 + 7 + 2000 = 2023 bytes with no end of line, well over the limit of 1024.
        // The parser must fail here and not answer NeedMore, or a client could make it buffer
        // without end.
        const QByteArray text = "GET / HTTP/1.1\r\nX-Big: " + QByteArray(2000, 'a');
        QCOMPARE(parser.parseHead(text), HttpRequestParser::State::Failed);
        QCOMPARE(parser.failure().status, 431);
    }
};

QTEST_APPLESS_MAIN(TestHttpRequestParser)
#include "tst_httprequestparser.moc"
