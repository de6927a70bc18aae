/*
 * Builds the boarding page and fills its stat cards, tabs and open dialogs from the stores.
 * recompute() is the single redraw path: it is handed to the page skeleton to run on changes of
 * the school context, and it passes the current school's data or id on to the tabs. It also
 * remembers that id, which openDormitory() checks against. Dormitory dialogs are made anew for
 * each opening, while the sign-out dialog is made once and reused.
 */
#include "client/screens/welfare/boarding.h"

#include "client/frame/appcontext.h"
#include "client/screens/welfare/boardingbedstab.h"
#include "client/screens/welfare/boardingdormitoriestab.h"
#include "client/screens/welfare/boardingfeestab.h"
#include "client/screens/welfare/boardingsignoutstab.h"
#include "client/screens/welfare/dormitorydialog.h"
#include "client/screens/welfare/signoutdialog.h"
#include "client/screens/welfare/welfarecells.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/pageheader.h"
#include "client/widgets/pageskeleton.h"
#include "client/widgets/statcard.h"
#include "core/store/stores.h"
#include "core/welfare/boardingregister.h"

#include <QPushButton>
#include <QTabWidget>
#include <cmath>

using namespace Qt::StringLiterals;

namespace kitabora {

Boarding::Boarding(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context) {
    setObjectName(u"boardingScreen"_s);
    PageSkeleton page(this, u"Boarding"_s);
    m_header = page.header();
    auto* signOut = new QPushButton(QIcon::fromTheme(u"application-exit"_s), u"Sign Out"_s);
    signOut->setObjectName(u"signOutButton"_s);
    signOut->setAccessibleName(u"Sign Out"_s);
    signOut->setProperty("variant", u"primary"_s);
    m_header->addAction(signOut);

    m_boarders = page.addStat(u"statBoarders"_s, u"Boarders"_s, QIcon::fromTheme(u"user-home"_s));
    m_occupancy = page.addStat(u"statBedOccupancy"_s, u"Bed Occupancy"_s,
                               QIcon::fromTheme(u"view-statistics"_s));
    m_signedOut = page.addStat(u"statSignedOutNow"_s, u"Signed Out Now"_s,
                               QIcon::fromTheme(u"go-next-view"_s));
    m_awaiting = page.addStat(u"statAwaitingBed"_s, u"Awaiting a Bed"_s,
                              QIcon::fromTheme(u"dialog-warning"_s));
    m_signedOut->setSub(u"Off the compound"_s);
    m_awaiting->setSub(u"Boarders with no allocation"_s);

    m_tabs = page.addTabs(u"boardingTabs"_s, u"Boarding"_s);
    m_dormitories = new BoardingDormitoriesTab;
    m_beds = new BoardingBedsTab(context);
    m_signOuts = new BoardingSignOutsTab(context);
    m_fees = new BoardingFeesTab(context);
    m_tabs->addTab(m_dormitories, u"Dormitories"_s);
    m_tabs->addTab(m_beds, u"Bed Allocation"_s);
    m_tabs->addTab(m_signOuts, u"Sign-Out Register"_s);
    // A single & in a tab label marks a shortcut key; doubled, it shows as "Residence & Fees".
    m_tabs->addTab(m_fees, u"Residence && Fees"_s);

    connect(signOut, &QPushButton::clicked, this, &Boarding::openSignOut);
    connect(m_dormitories, &BoardingDormitoriesTab::dormitoryChosen, this,
            &Boarding::openDormitory);
    // Passed last, once the cards and tabs that recompute() writes to exist.
    page.recomputeOnChanges(context.school, [this] { recompute(); });
}

void Boarding::recompute() {
    const School school = m_context.school.school();
    const Stores& stores = m_context.stores;
    m_schoolId = school.id;
    m_header->setDescription(u"Dormitories, beds and the sign-out register — "_s + school.name);

    const BoardingStats stats = boardingStats(stores, school.id);
    m_boarders->setValue(QString::number(stats.boarders));
    m_boarders->setSub(QString::number(stats.dayScholars) + u" day scholars"_s);
    // Rounds to one decimal by scaling to tenths of a percent: 37 of 48 beds gives 770.83, plus
    // 0.5 and floored 771, so 77.1. A school with no beds shows 0 instead of dividing by zero.
    const double pct = stats.bedsTotal == 0
                           ? 0
                           : std::floor(stats.bedsOccupied * 1000.0 / stats.bedsTotal + 0.5) / 10;
    m_occupancy->setValue(QString::number(pct) + u"%"_s);
    m_occupancy->setSub(QString::number(stats.bedsOccupied) + u" of "_s +
                        QString::number(stats.bedsTotal) + u" beds"_s);
    m_signedOut->setValue(QString::number(stats.signedOutNow));
    // The colour is passed on every redraw, with no value at zero, so it follows the count down as
    // well as up.
    m_signedOut->setIconColour(stats.signedOutNow > 0
                                   ? std::optional<QColor>(themeColour(this, u"warning"_s))
                                   : std::nullopt);
    m_awaiting->setValue(QString::number(stats.unallocated));
    m_awaiting->setIconColour(stats.unallocated > 0
                                  ? std::optional<QColor>(themeColour(this, u"destructive"_s))
                                  : std::nullopt);

    m_dormitories->setOccupancy(dormitoryOccupancy(stores, school.id));
    m_beds->recompute(school.id);
    m_signOuts->recompute(school.id);
    m_fees->recompute(school.id);
    // Dormitory dialogs are created as children of this screen, so they can be found here without
    // a member that tracks them.
    for (DormitoryDialog* dialog : findChildren<DormitoryDialog*>())
        dialog->recompute();
    if (m_signOutDialog)
        m_signOutDialog->refillStudents();
}

DormitoryDialog* Boarding::openDormitory(const QString& dormitoryId) {
    // The id must belong to the school last drawn by recompute(); any other opens nothing and
    // leaves a dialog that is already open alone.
    bool known = false;
    for (const StaffedDormitory& d : dormitoriesOf(m_context.stores, m_schoolId))
        known = known || d.id == dormitoryId;
    if (!known)
        return nullptr;
    // Keeps one dormitory dialog open at a time. Closing deletes the old one later, from the event
    // loop, so findChildren() may still return it for a moment.
    for (DormitoryDialog* open : findChildren<DormitoryDialog*>())
        open->close();
    auto* dialog = new DormitoryDialog(m_context, dormitoryId, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

SignOutDialog* Boarding::openSignOut() {
    // One dialog for the screen's life: its form returns to the defaults
    // after each sign-out, and keeps what was typed when it is cancelled.
    if (!m_signOutDialog)
        m_signOutDialog = new SignOutDialog(m_context, this);
    // Filled on each opening, so a dialog made just now also has its students; recompute() refills
    // it only once it exists.
    m_signOutDialog->refillStudents();
    m_signOutDialog->open();
    return m_signOutDialog;
}

} // namespace kitabora
