/*
 * Compares WireTableReader with the general readers, which serve as the reference. Each data row
 * is a small JSON table; one reader walks through its rows by setRow, and readings and expected
 * turn the same columns into texts that must match exactly. The reader is kept for a whole table,
 * because nothing it remembers from one row may spoil the next.
 */
#include "core/store/wiretablereader.h"
#include "core/util/wire.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

// This is the order of reading, not of storage: a QJsonObject keeps its members sorted by key, so
// amount_kes stands before id in a row.
constexpr QLatin1StringView kColumns[] = {"id"_L1,     "school_id"_L1, "amount_kes"_L1,
                                          "status"_L1, "note"_L1,      "notify_parent"_L1};

// What one row reads as, column by column, one text per reading.
QStringList readings(WireTableReader& reader, const QList<QLatin1StringView>& columns) {
    QStringList out;
    for (QLatin1StringView c : columns) {
        // Kept as an optional so that a missing value prints as (absent) and can't be mistaken for
        // an empty text.
        const std::optional<QString> optional = reader.optionalText(c);
        out << c.toString() + u'=' + reader.text(c) + u'|' + plainNumber(reader.number(c)) + u'|' +
                   (optional ? *optional : u"(absent)"_s) + u'|' +
                   (reader.flag(c) ? u"true"_s : u"false"_s);
    }
    return out;
}

// The same readings through the general readers on row.value(column).
QStringList expected(const QJsonObject& row, const QList<QLatin1StringView>& columns) {
    QStringList out;
    for (QLatin1StringView c : columns) {
        // For a column the row lacks, value() gives Undefined, and the general readers' answer to
        // that is what the table reader has to match.
        const QJsonValue v = row.value(c);
        const std::optional<QString> optional = optionalText(v);
        out << c.toString() + u'=' + textOrEmpty(v) + u'|' + plainNumber(numberOr0(v)) + u'|' +
                   (optional ? *optional : u"(absent)"_s) + u'|' +
                   (boolOrFalse(v) ? u"true"_s : u"false"_s);
    }
    return out;
}

} // namespace

class TestWireTableReader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // One reader goes through every row of a table; rows whose columns
    // differ from the rows before them must still read by name.
    void readsLikeTheGeneralReaders_data() {
        QTest::addColumn<QByteArray>("table");
        QTest::newRow("same columns every row") << QByteArray(
            R"([{"id":"a","school_id":"s","amount_kes":10,"status":"open","note":null,"notify_parent":true},
                             {"id":"b","school_id":"s","amount_kes":12.5,"status":"paid","note":"x","notify_parent":false}])");
        // Row b lacks school_id and row c has it again: the "s" of row a must not show up in b,
        // nor b's gap in c.
        QTest::newRow("a column missing from a later row")
            << QByteArray(R"([{"id":"a","school_id":"s","amount_kes":10,"status":"open"},
                             {"id":"b","amount_kes":20,"status":"paid"},
                             {"id":"c","school_id":"t","amount_kes":30,"status":"open"}])");
        // aa_first sorts before id, so the known members of row b each stand one place further on,
        // and row c moves them back.
        QTest::newRow("an extra column moves the others")
            << QByteArray(R"([{"id":"a","school_id":"s","status":"open"},
                             {"id":"b","aa_first":"x","school_id":"t","status":"paid"},
                             {"id":"c","school_id":"u","status":"open"}])");
        // school_ix has the length and the place of school_id, so neither is enough to recognise a
        // column. In row c, status_ begins with a whole column name.
        QTest::newRow("another key where a column stood")
            << QByteArray(R"([{"id":"a","school_id":"s","status":"open"},
                             {"id":"b","school_ix":"t","status":"paid"},
                             {"id":"c","school_id":"u","status_":"x"}])");
        QTest::newRow("values of every type") << QByteArray(
            R"([{"id":7,"school_id":true,"amount_kes":" 1250.5 ","status":["a"],"note":{"k":1},"notify_parent":"1"},
                             {"id":1e20,"school_id":false,"amount_kes":"abc","status":"","note":"","notify_parent":"true"},
                             {"id":-0.5,"school_id":null,"amount_kes":null,"status":null,"note":3,"notify_parent":0}])");
        // Some letters, such as é, fit into Latin-1 and others, such as ĩ, don't, while the column
        // names are Latin-1 views. The extra key also shifts the columns after it.
        QTest::newRow("text beyond ASCII, in keys and values")
            << QByteArray(R"([{"id":"Murang’a","naïve":"é","school_id":"s","status":"ñ"},
                             {"id":"b","school_id":"Kĩambu","status":"open"}])");
        // The first row gives the reader no columns to go by, and the empty row after a must not
        // let a's values be read again.
        QTest::newRow("empty rows between full ones")
            << QByteArray(R"([{},{"id":"a","school_id":"s","status":"open"},{},
                             {"id":"b","school_id":"t","status":"paid"}])");
    }
    void readsLikeTheGeneralReaders() {
        QFETCH(QByteArray, table);
        QJsonParseError error;
        const QJsonArray rows = QJsonDocument::fromJson(table, &error).array();
        // A mistyped table would parse to an empty array, and the loop below would then compare
        // nothing.
        QCOMPARE(error.error, QJsonParseError::NoError);

        const QList<QLatin1StringView> forward(std::begin(kColumns), std::end(kColumns));
        const QList<QLatin1StringView> backward(std::rbegin(kColumns), std::rend(kColumns));
        WireTableReader reader;
        for (const QJsonValueConstRef value : rows) {
            const QJsonObject row = value.toObject();
            reader.setRow(row);
            QCOMPARE(readings(reader, forward), expected(row, forward));
            // Out of the usual order, as a loader reading one extra column does.
            QCOMPARE(readings(reader, backward), expected(row, backward));
        }
    }
};

QTEST_APPLESS_MAIN(TestWireTableReader)
#include "tst_wiretablereader.moc"
