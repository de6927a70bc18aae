/*
 * Checks how rows and values that arrive as JSON become the program's own: snake_case keys turn
 * into camelCase, null members are dropped, and loosely typed values are read as numbers, counts
 * or texts. The value readers don't report errors; input they can't use becomes 0, an empty text
 * or no value. The tests call free functions and share no state.
 */
#include "core/util/wire.h"

#include <QJsonDocument>
#include <QTest>

#include <limits>

using namespace kitabora;
using namespace Qt::StringLiterals;

class TestWire : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toCamelKey_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("two words") << u"term_number"_s << u"termNumber"_s;
        QTest::newRow("money") << u"amount_kes"_s << u"amountKes"_s;
        QTest::newRow("three words") << u"columns_per_row"_s << u"columnsPerRow"_s;
        QTest::newRow("four words") << u"fare_per_term_kes"_s << u"farePerTermKes"_s;
        // The underscore goes before a digit as well, but a digit has no capital and the letter
        // after it isn't raised instead.
        QTest::newRow("digit stays a digit") << u"a_1b"_s << u"a1b"_s;
        // The first character is no exception, so the result starts with a capital.
        QTest::newRow("leading underscore") << u"_id"_s << u"Id"_s;
        QTest::newRow("before a capital stays") << u"already_Camel"_s << u"already_Camel"_s;
        QTest::newRow("trailing underscore stays") << u"name_"_s << u"name_"_s;
    }
    void toCamelKey() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        // The qualifier is needed because the test method has the same name and would be found
        // first.
        QCOMPARE(kitabora::toCamelKey(in), out);
    }

    void convertRowDropsNullsAndKeepsNested() {
        const auto row =
            QJsonDocument::fromJson(
                R"({"returned_at": null, "school_id": "sch-nhh", "meta": {"inner_key": 1}, "amount_kes": "12500"})")
                .object();
        const QJsonObject r = convertRow(row);
        // A null leaves no key behind, so contains() is enough to tell whether a value was sent.
        QVERIFY(!r.contains(u"returnedAt"));
        QCOMPARE(r[u"schoolId"].toString(), u"sch-nhh"_s);
        // Only the top level is converted; keys inside a nested object keep their underscores.
        QVERIFY(r[u"meta"].toObject().contains(u"inner_key"));
        // Values aren't retyped: an amount sent as text stays text until a reader such as
        // numberOr0 takes it.
        QCOMPARE(r[u"amountKes"].toString(), u"12500"_s);
    }

    void numbersAndTexts() {
        QCOMPARE(numberOr0(QJsonValue(u"12500"_s)), 12500.0);
        QCOMPARE(numberOr0(QJsonValue(u" 7.5 "_s)), 7.5);
        QCOMPARE(numberOr0(QJsonValue(u""_s)), 0.0);
        QCOMPARE(numberOr0(QJsonValue(QJsonValue::Null)), 0.0);
        QCOMPARE(numberOr0(QJsonValue(QJsonValue::Undefined)), 0.0);
        QCOMPARE(numberOr0(QJsonValue(true)), 1.0);
        QCOMPARE(textOrEmpty(QJsonValue(12.0)), u"12"_s);
        QCOMPARE(textOrEmpty(QJsonValue(12.5)), u"12.5"_s);
        // Qt's default number format keeps six digits and would give 1.25e+07 here.
        QCOMPARE(textOrEmpty(QJsonValue(12500000.0)), u"12500000"_s);
        QCOMPARE(textOrEmpty(QJsonValue(false)), u"false"_s);
        QCOMPARE(textOrEmpty(QJsonValue(QJsonValue::Null)), QString());
        // An empty text counts as absent just like null, while the text "0" further down is a real
        // value.
        QCOMPARE(optionalText(QJsonValue(u""_s)), std::nullopt);
        QCOMPARE(optionalText(QJsonValue(QJsonValue::Null)), std::nullopt);
        QCOMPARE(optionalText(QJsonValue(u"0"_s)), std::optional<QString>(u"0"_s));
    }

    // Numbers from the wire that are no real amount or count read as 0, and
    // counts stay inside int's range instead of overflowing the conversion.
    void unusableNumbers_data() {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<double>("number");
        QTest::addColumn<int>("integer");
        QTest::newRow("text inf") << QJsonValue(u"inf"_s) << 0.0 << 0;
        QTest::newRow("text nan") << QJsonValue(u"nan"_s) << 0.0 << 0;
        // Only the integer reading is held at the limit; the double passes through as it came.
        QTest::newRow("huge") << QJsonValue(1e300) << 1e300 << std::numeric_limits<int>::max();
        QTest::newRow("huge negative text")
            << QJsonValue(u"-1e300"_s) << -1e300 << std::numeric_limits<int>::min();
        QTest::newRow("fraction truncates") << QJsonValue(41.9) << 41.9 << 41;
        QTest::newRow("not a number") << QJsonValue(u"twelve"_s) << 0.0 << 0;
    }
    void unusableNumbers() {
        QFETCH(QJsonValue, value);
        QFETCH(double, number);
        QFETCH(int, integer);
        QCOMPARE(numberOr0(value), number);
        QCOMPARE(intOr0(value), integer);
    }

    void nameByIdLaterWins() {
        // nameById asks no more of an element than an id and a name, as this local type shows.
        struct R {
            QString id;
            QString name;
        };
        const QList<R> rs{{u"a"_s, u"One"_s}, {u"b"_s, u"Two"_s}, {u"a"_s, u"Three"_s}};
        // The third entry replaces the name stored for "a", so three entries leave two names.
        const auto names = nameById(rs);
        QCOMPARE(names.value(u"a"_s), u"Three"_s);
        QCOMPARE(names.size(), 2);
    }
};

QTEST_APPLESS_MAIN(TestWire)
#include "tst_wire.moc"
