#include "client/widgets/recordtablemodel.h"

#include <QTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

namespace {
struct Row {
    QString name;
    double balance;
};
} // namespace

class TestRecordTableModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedColumns();
};

void TestRecordTableModel::typedColumns()
{
    RecordTableModel model;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;
    model.setRecords<Row>({{u"Achieng Otieno"_s, 12500}, {u"Kamau Njoroge"_s, 0}},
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
    QVERIFY(!model.data(model.index(1, 1), Qt::DecorationRole).isValid());
    QVERIFY(!model.data(model.index(2, 0)).isValid());
}

QTEST_GUILESS_MAIN(TestRecordTableModel)
#include "tst_recordtablemodel.moc"
