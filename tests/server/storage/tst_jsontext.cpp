/*
 * Checks that JsonText writes numbers, integers and strings exactly as Qt's own compact JSON does.
 * The expected bytes come from qtText, so Qt is the reference and the tables list only inputs. A
 * last test builds an array piece by piece to make the buffer grow, and compares it with text put
 * together by hand.
 */
#include "server/storage/jsontext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace kitabora;

namespace {

// What the service wrote for the same value before answers were written as text.
QByteArray qtText(const QJsonValue& value) {
    // Qt writes only whole documents, so the value travels in an array and the brackets are cut
    // off: [0.1] has 5 bytes, and the 3 from position 1 are 0.1.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.sliced(1, wrapped.size() - 2);
}

} // namespace

class TestJsonText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void numbersReadAsQtWritesThem_data() {
        QTest::addColumn<double>("value");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative zero") << -0.0;
        QTest::newRow("whole shillings") << 25000.0;
        QTest::newRow("a million") << 1e6;
        QTest::newRow("a fraction") << 0.1;
        QTest::newRow("cents") << 1234.56;
        QTest::newRow("negative") << -3.5;
        // This is 2 to the power 53. Above it doubles are 2 apart, so the next row is the very
        // next double.
        QTest::newRow("largest exact whole number") << 9007199254740992.0;
        QTest::newRow("past the exact whole numbers") << 9007199254740994.0;
        QTest::newRow("ten to the sixteenth") << 1e16;
        QTest::newRow("huge") << 1.5e300;
        QTest::newRow("tiny") << 2.5e-5;
        QTest::newRow("ten thousandth") << 1e-4;
        QTest::newRow("a third") << 1.0 / 3.0;
        // JSON has no form for infinity or NaN; Qt writes null for both.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }

    void numbersReadAsQtWritesThem() {
        QFETCH(double, value);
        JsonText out;
        out.number(value);
        QCOMPARE(out.take(), qtText(value));
    }

    void integersReadAsQtWritesThem() {
        // The largest qint64 has no exact double, so a path through double would change its
        // digits.
        for (const qint64 value :
             {qint64(0), qint64(-1), qint64(42), qint64(1) << 60,
              std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max()}) {
            JsonText out;
            out.integer(value);
            QCOMPARE(out.take(), qtText(QJsonValue(value)));
        }
    }

    void textsReadAsQtWritesThem_data() {
        QTest::addColumn<QByteArray>("utf8");
        QTest::newRow("plain") << QByteArray("Form 2 East");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("quotes and backslashes") << QByteArray("a \"b\" \\ c /");
        QTest::newRow("named escapes") << QByteArray("\b\f\n\r\t");
        // JSON demands escapes only below 0x20, so the last byte, 0x7f, tests the other side of
        // that limit.
        QTest::newRow("other control characters") << QByteArray("\x01\x1f\x0b\x7f", 4);
        QTest::newRow("accents, symbols and emoji") << QByteArray("Nyeri – Kĩrĩnyaga 😀 \u2028");
        // From here on the bytes are not valid UTF-8. The expected text passes through
        // QString::fromUtf8, which puts replacement characters in their place, and JsonText has to
        // put in the same ones.
        QTest::newRow("invalid bytes") << QByteArray("bad \xff\xfe end");
        QTest::newRow("cut-off sequence") << QByteArray("cut \xe2\x82");
        QTest::newRow("surrogate encoded") << QByteArray("\xed\xa0\x80 x");
        QTest::newRow("overlong slash") << QByteArray("\xc0\xaf");
    }

    void textsReadAsQtWritesThem() {
        QFETCH(QByteArray, utf8);
        JsonText out;
        out.string(utf8);
        QCOMPARE(out.take(), qtText(QString::fromUtf8(utf8)));
    }

    void growsPastItsFirstSize() {
        // A first size of 1 cannot hold the text, so the buffer must grow without losing what was
        // already written.
        JsonText out(1);
        const QByteArray long_(10000, 'x');
        out.raw('[');
        out.string(long_);
        out.raw(']');
        // The 4 extra bytes are two quotes and two brackets, 10004 in all.
        QCOMPARE(out.size(), long_.size() + 4);
        QCOMPARE(out.take(), "[\"" + long_ + "\"]");
    }
};

QTEST_APPLESS_MAIN(TestJsonText)
#include "tst_jsontext.moc"
