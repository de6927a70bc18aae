/*
 * Exercises RecordTableModel with a small Row type, from typed columns through to a laid-out
 * table. The column helpers turn accessor lambdas into values, cell kinds and badge variants;
 * setRecords binds them to rows, and the tests read them back through model roles. One test runs
 * Qt's own model tester across resets, and the last shows a real QTableView and measures its
 * column widths after fitColumns, which is why a GUI application is needed.
 */
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/tablecells.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

namespace {
struct Row {
    QString name;
    double balance;
    QString status;
};

// One balance above zero and one at zero, so both branches of the badge and decoration lambdas are
// taken.
QList<Row> someRows() {
    return {{u"Achieng Otieno"_s, 12500, u"owing"_s}, {u"Kamau Njoroge"_s, 0, u"clear"_s}};
}

QList<RecordColumn<Row>> someColumns() {
    return {
        personColumn<Row>(u"Name"_s, [](const Row& r) { return r.name; }),
        numberColumn<Row>(u"Balance"_s, [](const Row& r) { return r.balance; }),
        badgeColumn<Row>(
            u"Status"_s, [](const Row& r) { return r.status; },
            [](const Row& r) {
                return r.balance > 0 ? BadgeVariant::Warning : BadgeVariant::Success;
            }),
        textColumn<Row>(u"Note"_s, [](const Row& r) { return r.name.left(1); }),
    };
}
} // namespace

class TestRecordTableModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedColumns();
    void columnsCarryHowTheirCellsAreDrawn();
    void passesTheModelTester();
    void columnsFitTheWidth_data();
    void columnsFitTheWidth();
};

void TestRecordTableModel::typedColumns() {
    RecordTableModel model;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    // The optional third and fourth entries of a column are its alignment and its decoration; the
    // Name column leaves both out.
    model.setRecords<Row>(
        someRows(),
        {{u"Name"_s, [](const Row& r) { return QVariant(r.name); }},
         {u"Balance"_s, [](const Row& r) { return QVariant(r.balance); }, right,
          [](const Row& r) { return r.balance > 0 ? QVariant(u"owing"_s) : QVariant(); }}});
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 2);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), u"Balance"_s);
    QCOMPARE(model.data(model.index(1, 0)).toString(), u"Kamau Njoroge"_s);
    QCOMPARE(model.data(model.index(0, 1)).toDouble(), 12500.0);
    QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(), right);
    QCOMPARE(model.data(model.index(0, 1), Qt::DecorationRole).toString(), u"owing"_s);
    // The second row's balance is 0, so the lambda returns an empty QVariant, which the model must
    // pass on as no decoration.
    QVERIFY(!model.data(model.index(1, 1), Qt::DecorationRole).isValid());
    // The rows are 0 and 1, so row 2 is out of range and must yield an invalid value.
    QVERIFY(!model.data(model.index(2, 0)).isValid());
}

// The kind and the badge variant come from the column, wherever it stands.
void TestRecordTableModel::columnsCarryHowTheirCellsAreDrawn() {
    RecordTableModel model;
    QList<RecordColumn<Row>> columns = someColumns();
    // Reversed, the order is Note, Status, Balance, Name, so a kind tied to a fixed position would
    // fail the checks below.
    std::reverse(columns.begin(), columns.end());
    model.setRecords<Row>(someRows(), columns);
    const auto kindAt = [&model](int column) {
        // An invalid QVariant converts to 0, so a missing kind would read as the enumerator with
        // value 0.
        return CellKind(model.data(model.index(0, column), kCellKindRole).toInt());
    };
    QCOMPARE(kindAt(0), CellKind::Text);
    QCOMPARE(kindAt(1), CellKind::Badge);
    QCOMPARE(kindAt(2), CellKind::Number);
    QCOMPARE(kindAt(3), CellKind::Person);
    QCOMPARE(CellKind(model.headerData(1, Qt::Horizontal, kCellKindRole).toInt()), CellKind::Badge);
    QCOMPARE(BadgeVariant(model.data(model.index(0, 1), kBadgeVariantRole).toInt()),
             BadgeVariant::Warning);
    QCOMPARE(BadgeVariant(model.data(model.index(1, 1), kBadgeVariantRole).toInt()),
             BadgeVariant::Success);
    QVERIFY(!model.data(model.index(0, 0), kBadgeVariantRole).isValid());
    // Figures are right-aligned, their header too, even with no rows.
    QVERIFY(model.data(model.index(0, 2), Qt::TextAlignmentRole).value<Qt::Alignment>() &
            Qt::AlignRight);
    model.setRecords<Row>({}, columns);
    QVERIFY(model.headerData(2, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
            Qt::AlignRight);
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::TextAlignmentRole).isValid());
}

void TestRecordTableModel::passesTheModelTester() {
    RecordTableModel model;
    // Attached while the model is still empty, so the tester sees the signals of each later reset
    // and reports a broken model as a test failure.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRecords<Row>(someRows(), someColumns());
    model.setRecords<Row>({}, someColumns());
    model.setRecords<Row>(someRows(), {});
    model.reset(3, {{u"Index"_s, [](int row) { return row; }}});
    QCOMPARE(model.rowCount(), 3);
}

void TestRecordTableModel::columnsFitTheWidth_data() {
    QTest::addColumn<int>("width");
    QTest::newRow("wide: room shared out") << 900;
    QTest::newRow("narrow: text gives way") << 420;
}

// Every column stays in view: figures and badges keep their width, the text
// columns give up theirs, and there is no sideways scrolling.
void TestRecordTableModel::columnsFitTheWidth() {
    QFETCH(int, width);
    RecordTableModel model;
    QList<Row> rows = someRows();
    // The long name and seven-digit balance raise the natural widths, so at 420 the name column
    // has to shrink.
    rows.append({u"Wanjiru Kamau-Otieno wa Njoroge"_s, 1234567, u"owing"_s});
    QTableView table;
    setUpRecordTable(&table, &model, u"t"_s, u"T"_s, true);
    model.setRecords<Row>(rows, someColumns());
    table.resize(width, 300);
    table.show();
    // Viewport width and scroll bar visibility are settled only once the window is shown, so the
    // measuring waits for it.
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    fitColumns(&table);
    QHeaderView* header = table.horizontalHeader();
    int total = 0;
    for (int c = 0; c < header->count(); ++c)
        total += header->sectionSize(c);
    QVERIFY(total <= table.viewport()->width());
    QVERIFY(!table.horizontalScrollBar()->isVisible());
    auto* delegate = qobject_cast<RecordTableDelegate*>(table.itemDelegate());
    QVERIFY(delegate);
    for (int c : {1, 2}) { // the figures and the badges are never cut
        // QTableView overrides sizeHintForColumn as protected, while the base class declares it
        // public, hence the cast.
        const int needed = static_cast<QAbstractItemView&>(table).sizeHintForColumn(c);
        QVERIFY2(header->sectionSize(c) >= needed, qPrintable(QString::number(c)));
    }
    const int nameNeeds = static_cast<QAbstractItemView&>(table).sizeHintForColumn(0);
    // Compares two booleans: at 900 the name column must reach its size hint, and at 420 it must
    // fall short of it.
    QCOMPARE(header->sectionSize(0) >= nameNeeds, width == 900);
}

QTEST_MAIN(TestRecordTableModel)
#include "tst_recordtablemodel.moc"
