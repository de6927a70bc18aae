/*
 * Shows dormitories as a two-column grid of cards, or an empty-state panel when the list has no
 * entries. setOccupancy is where data comes in: it throws away the old cards, builds one per entry
 * and gives it a callback that emits dormitoryChosen with the dormitory's id. A card copies its
 * texts and figures into labels when it is built and has no update method, so a changed figure
 * appears with the next setOccupancy call.
 */
#include "client/screens/welfare/boardingdormitoriestab.h"

#include "client/widgets/badge.h"
#include "client/widgets/card.h"
#include "client/widgets/emptystate.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// A card that opens its dormitory on a click, or on Enter or Space when it
// has the keyboard focus.
class DormitoryCard : public Card {
public:
    // The callback is invoked without a check, so it must hold a target; an empty std::function
    // would throw on the first click.
    DormitoryCard(const DormitoryOccupancy& o, std::function<void()> chosen)
        : m_chosen(std::move(chosen)) {
        const StaffedDormitory& d = o.dormitory;
        setObjectName(u"dormitoryCard-"_s + d.id);
        setAccessibleName(d.name);
        // Strong focus lets Tab and a click reach the card; without it keyPressEvent would get no
        // keys.
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);

        setTitle(d.name);
        auto* gender = new Badge(dormitoryGenderLabel(d), BadgeVariant::Outline);
        gender->setObjectName(u"dormitoryGender"_s);
        addHeaderWidget(gender);
        auto* block = new QLabel(u" · Block "_s + d.block);
        block->setProperty("muted", true);
        addHeaderWidget(block);

        auto* line = new QHBoxLayout;
        auto* beds = new QLabel(QString::number(o.occupied) + u"/"_s + QString::number(o.capacity) +
                                u" beds"_s);
        beds->setObjectName(u"dormitoryBeds"_s);
        auto* pct = new QLabel(QString::number(o.occupancyPct) + u"%"_s);
        pct->setObjectName(u"dormitoryPct"_s);
        line->addWidget(beds);
        line->addStretch(1);
        line->addWidget(pct);
        body()->addLayout(line);

        auto* bar = new QProgressBar;
        bar->setObjectName(u"dormitoryProgress"_s);
        bar->setAccessibleName(d.name + u" occupancy"_s);
        // The bar takes whole numbers, so it runs in tenths of a percent: 87.5 % becomes 875 of
        // 1000, and further decimals are cut off.
        bar->setRange(0, 1000);
        bar->setValue(int(o.occupancyPct * 10));
        bar->setTextVisible(false);
        bar->setMaximumHeight(8);
        body()->addWidget(bar);

        auto* staffRow = new QHBoxLayout;
        auto* staff = new QLabel(d.staffName);
        staff->setObjectName(u"dormitoryStaff"_s);
        staff->setProperty("muted", true);
        staffRow->addWidget(staff);
        staffRow->addStretch(1);
        if (o.signedOut > 0) {
            auto* out = new Badge(QString::number(o.signedOut) + u" out"_s, BadgeVariant::Warning);
            out->setObjectName(u"dormitorySignedOut"_s);
            staffRow->addWidget(out);
        }
        body()->addLayout(staffRow);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Pressing on the card, dragging off it and releasing outside cancels the click.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_chosen();
        Card::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
            event->key() == Qt::Key_Space) {
            // Returning without the base handler keeps the event accepted, so the key does not
            // travel on to the parent widget.
            m_chosen();
            return;
        }
        Card::keyPressEvent(event);
    }

private:
    std::function<void()> m_chosen;
};

} // namespace

// "F" gives "Girls"; any other value, an empty one included, gives "Boys".
QString dormitoryGenderLabel(const Dormitory& dormitory) {
    return dormitory.gender == u"F" ? u"Girls"_s : u"Boys"_s;
}

BoardingDormitoriesTab::BoardingDormitoriesTab(QWidget* parent)
    : QWidget(parent)
    , m_grid(new QGridLayout)
    , m_cards(new QWidget)
    , m_empty(new EmptyState(QIcon::fromTheme(u"user-home"_s), u"No dormitories"_s,
                             u"The school has no dormitories on record."_s)) {
    setObjectName(u"dormitoriesTab"_s);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(16);
    // The grid was made without a parent; from here m_cards owns it, and hiding m_cards hides the
    // cards inside.
    m_cards->setLayout(m_grid);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 16, 0, 0);
    column->addWidget(m_cards);
    column->addWidget(m_empty);
    column->addStretch(1);
}

void BoardingDormitoriesTab::setOccupancy(const QList<DormitoryOccupancy>& occupancy) {
    m_occupancy = occupancy;
    // Deleting a layout item does not delete its widget, so without the first delete the old cards
    // would stay behind as children of m_cards.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < occupancy.size(); ++i) {
        // Copied because the click comes long after this call, when the caller's list may be gone.
        const QString id = occupancy[i].dormitory.id;
        auto* card = new DormitoryCard(occupancy[i], [this, id] { Q_EMIT dormitoryChosen(id); });
        // Two cards to a row: index 3 lands in row 1, column 1, and index 4 starts row 2.
        m_grid->addWidget(card, int(i / 2), int(i % 2));
    }
    m_cards->setVisible(!occupancy.isEmpty());
    m_empty->setVisible(occupancy.isEmpty());
}

} // namespace kitabora
