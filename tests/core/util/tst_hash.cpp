#include "core/util/hash.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

class TestHash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void hashText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("empty is the offset basis") << QString() << 2166136261u;
        QTest::newRow("single letter") << u"a"_s << 3826002220u;
        QTest::newRow("worked example") << u"abc"_s << 440920331u;
    }
    void hashText() {
        QFETCH(QString, text);
        QFETCH(quint32, expected);
        QCOMPARE(kitabora::hashText(text), expected);
    }

    void pickers() {
        QCOMPARE(pickInRange(u"abc", 0, 9), 1);
        QCOMPARE(pickInRange(u"abc", 1, 12), 12);
        QCOMPARE(kitabora::hashText(u"abc") % 100, 31u);
        const QList<QString> two{u"first"_s, u"second"_s};
        QCOMPARE(pickFromList(u"abc", two), u"second"_s);
        for (const auto& key : {u"x"_s, u"stu-gen-str-nhh-f2n-7-2026-08-13"_s, QString()})
            QCOMPARE(pickInRange(key, 5, 5), 5);
    }

    // Code units, not UTF-8 bytes: U+2019 is XORed in as one 16-bit unit, and a
    // character outside the BMP as its two surrogates, one after the other.
    void codeUnits() {
        auto step = [](quint32 h, quint32 unit) { return (h ^ unit) * 16777619u; };
        QCOMPARE(kitabora::hashText(u"\u2019"_s), step(2166136261u, 0x2019));
        const QString clef = QString::fromUcs4(U"\U0001D11E");
        QCOMPARE(clef.size(), 2);
        QCOMPARE(kitabora::hashText(clef), step(step(2166136261u, 0xD834), 0xDD1E));
        // Byte-wise FNV-1a over the UTF-8 of U+2019 differs.
        quint32 bytes = 2166136261u;
        for (unsigned char b : QByteArray("\xE2\x80\x99"))
            bytes = step(bytes, b);
        QVERIFY(kitabora::hashText(u"\u2019"_s) != bytes);
    }
};

QTEST_APPLESS_MAIN(TestHash)
#include "tst_hash.moc"
