/*
 * Tabulates, for the classes of one school, how many active students board and how many are day
 * scholars, beside the boarding charge and the income it brings. recompute works in two passes,
 * first a row per class with its charge, then the students counted into those rows, and hands the
 * result to the model behind the table. A change in the stores shows up with the next recompute.
 */
#include "client/screens/welfare/boardingfeestab.h"

#include "client/frame/appcontext.h"
#include "client/widgets/card.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/tablecells.h"
#include "core/finance/invoicing.h"
#include "core/people/students.h"
#include "core/store/stores.h"
#include "core/util/format.h"
#include "core/welfare/boardingregister.h"

#include <QBoxLayout>
#include <QLabel>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

struct ClassResidence {
    QString className;
    int boarders = 0;
    int dayScholars = 0;
    BoardingCharge charge;
};

} // namespace

BoardingFeesTab::BoardingFeesTab(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_card(new Card)
    , m_table(new QTableView)
    , m_model(new RecordTableModel(this)) {
    setObjectName(u"residenceFeesTab"_s);
    m_card->setObjectName(u"boardingChargeCard"_s);
    setUpRecordTable(m_table, m_model, u"boardingChargeTable"_s, u"Boarding charge by class"_s,
                     true);
    m_card->body()->addWidget(m_table);
    auto* note = new QLabel(u"A day scholar's invoice excludes the boarding line entirely — the "
                            u"fee structure marks it as billed to boarders only, and Finance bills "
                            u"each student on their own residence."_s);
    note->setProperty("muted", true);
    note->setWordWrap(true);
    m_card->body()->addWidget(note);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->addWidget(m_card);
    column->addStretch(1);
}

void BoardingFeesTab::recompute(const QString& schoolId) {
    const Stores& stores = m_context.stores;
    const std::optional<Term> term = currentTerm(stores, schoolId);
    // Without a current term both the heading and the charge lookup use term 2 of 2026, so the
    // title still names the term the figures belong to.
    const int number = term ? term->number : 2;
    const int year = term ? term->year : 2026;
    m_card->setTitle(u"Boarding charge by class — Term "_s + QString::number(number) + u", "_s +
                     QString::number(year));

    QList<ClassResidence> rows;
    // Maps a class name to its position in rows; a position stays valid while rows grows, where a
    // pointer might not.
    QHash<QString, qsizetype> index;
    for (const SchoolClass& c : classesOf(stores, schoolId)) {
        // Inserted before the append, so rows.size() is the position the new row is about to take,
        // 0 for the first.
        index.insert(c.name, rows.size());
        rows.append({c.name, 0, 0, boardingChargeFor(stores, schoolId, c.name, number, year)});
    }
    for (const Student& s : studentsOf(stores, schoolId)) {
        // A student who is not active, or whose class is not in the list, is counted in neither
        // column.
        const auto at = index.constFind(s.className);
        if (s.status != u"active" || at == index.cend())
            continue;
        ClassResidence& row = rows[*at];
        // The conditional yields the counter itself, not a copy, so the increment lands in the
        // row.
        ++(isBoarder(stores, s) ? row.boarders : row.dayScholars);
    }

    using R = ClassResidence;
    RecordColumn<R> charge = numberColumn<R>(u"Boarding charge"_s, [](const R& r) {
        // A known charge of 0 is formatted as an amount; the text is kept for a class without a
        // fee structure.
        return r.charge.known ? formatKES(double(r.charge.amount)) : u"No fee structure set"_s;
    });
    m_model->setRecords<R>(
        rows, {
                  textColumn<R>(u"Class"_s, [](const R& r) { return r.className; }),
                  numberColumn<R>(u"Boarders"_s, [](const R& r) { return r.boarders; }),
                  numberColumn<R>(u"Day scholars"_s, [](const R& r) { return r.dayScholars; }),
                  charge,
                  numberColumn<R>(u"Termly boarding income"_s,
                                  [](const R& r) {
                                      // Day scholars add nothing: a charge of 12,000 with 30
                                      // boarders gives 360,000, whatever the other count is.
                                      return r.charge.known
                                                 ? formatKES(double(r.charge.amount) * r.boarders)
                                                 : u"—"_s;
                                  }),
              });
    fitColumns(m_table);
}

} // namespace kitabora
