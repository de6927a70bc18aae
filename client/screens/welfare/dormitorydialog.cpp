/*
 * Shows one dormitory: its block, who looks after it, how many beds are taken and which student
 * has which bed. The constructor builds the widgets once and ends with recompute, which reads the
 * dormitory, staff, sign-outs and beds from the stores again and refills those same widgets. The
 * dormitory is kept by id and looked up anew on each recompute, so a renamed or removed one is
 * noticed then. Choosing another member of staff goes to reassignDormitoryStaff; the handler
 * itself redraws nothing.
 */
#include "client/screens/welfare/dormitorydialog.h"

#include "client/frame/appcontext.h"
#include "client/screens/welfare/boardingactions.h"
#include "client/screens/welfare/boardingdormitoriestab.h"
#include "client/session/schoolcontext.h"
#include "client/widgets/emptystate.h"
#include "client/widgets/recordtablemodel.h"
#include "client/widgets/tablecells.h"
#include "core/people/staff.h"
#include "core/store/stores.h"
#include "core/welfare/boardingregister.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

DormitoryDialog::DormitoryDialog(AppContext& context, const QString& dormitoryId, QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_dormitoryId(dormitoryId)
    , m_subtitle(new QLabel)
    , m_staff(new QComboBox)
    , m_summary(new QLabel)
    , m_stack(new QStackedWidget)
    , m_table(new QTableView)
    , m_model(new RecordTableModel(this)) {
    setObjectName(u"dormitoryDialog"_s);
    setMinimumSize(560, 480);
    m_subtitle->setObjectName(u"dormitorySubtitle"_s);
    m_subtitle->setProperty("muted", true);
    m_staff->setObjectName(u"dormitoryStaffSelect"_s);
    m_staff->setAccessibleName(u"Dormitory staff"_s);
    m_summary->setObjectName(u"dormitorySummary"_s);
    m_summary->setProperty("muted", true);

    // Page 0 of the stack is the table and page 1 the empty state; recompute picks between them by
    // these numbers.
    setUpRecordTable(m_table, m_model, u"dormitoryBedsTable"_s, u"Beds"_s, false);
    m_stack->addWidget(m_table);
    m_stack->addWidget(new EmptyState(QIcon::fromTheme(u"user-home"_s), u"No boarders allocated"_s,
                                      u"This dormitory has no students in it yet."_s));

    auto* staffRow = new QHBoxLayout;
    auto* staffLabel = new QLabel(u"Matron / dorm master"_s);
    staffLabel->setBuddy(m_staff);
    staffRow->addWidget(staffLabel);
    staffRow->addWidget(m_staff, 1);
    staffRow->addWidget(m_summary);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    buttons->button(QDialogButtonBox::Close)->setObjectName(u"closeDormitory"_s);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(12);
    column->addWidget(m_subtitle);
    column->addLayout(staffRow);
    column->addWidget(m_stack, 1);
    column->addWidget(buttons);

    // activated is sent for a choice made by the user and not for changes made in code, so
    // refilling the box in recompute can't reassign anyone.
    connect(m_staff, &QComboBox::activated, this, [this](int index) {
        const QString staffId = m_staff->itemData(index).toString();
        reassignDormitoryStaff(m_context, m_dormitoryId, staffId);
    });
    recompute();
}

void DormitoryDialog::recompute() {
    const Stores& stores = m_context.stores;
    m_schoolId = m_context.school.school().id;
    std::optional<StaffedDormitory> dormitory;
    for (const StaffedDormitory& d : dormitoriesOf(stores, m_schoolId))
        if (d.id == m_dormitoryId)
            dormitory = d;
    // Everything below dereferences dormitory, so this return has to come first.
    if (!dormitory) {
        close();
        return;
    }
    setWindowTitle(dormitory->name);
    m_subtitle->setText(u"Block "_s + dormitory->block + u" · "_s +
                        dormitoryGenderLabel(*dormitory));

    {
        // Clearing and refilling moves the current index; listeners to the box don't see those
        // steps.
        const QSignalBlocker quiet(m_staff);
        m_staff->clear();
        for (const StaffMember& m : stores.staff.members)
            if (m.schoolId == m_schoolId)
                m_staff->addItem(m.name + u" — "_s + m.position, m.id);
        // findData gives -1 when the dormitory's staff id is not among this school's staff, which
        // leaves the box with nothing selected.
        m_staff->setCurrentIndex(m_staff->findData(dormitory->staffId));
    }

    QSet<QString> away;
    // A set of student ids, so a student with two sign-out records here counts once.
    for (const SignOutRecord& r : signedOutNow(stores, m_schoolId))
        if (r.dormitoryId == m_dormitoryId)
            away.insert(r.studentId);
    const QList<BedAllocation> beds = dormitoryBeds(stores, m_schoolId, m_dormitoryId);
    // With 18 beds allocated, a capacity of 24 and 2 students away this reads "18/24 beds · 2
    // signed out".
    m_summary->setText(QString::number(beds.size()) + u"/"_s +
                       QString::number(dormitory->capacity) + u" beds · "_s +
                       QString::number(away.size()) + u" signed out"_s);

    using R = BedAllocation;
    m_model->setRecords<R>(
        beds, {
                  numberColumn<R>(u"Bed"_s, [](const R& a) { return a.bedNumber; }),
                  textColumn<R>(u"Student"_s, [](const R& a) { return a.studentName; }),
                  textColumn<R>(u"Class"_s, [](const R& a) { return a.className; }),
                  badgeColumn<R>(
                      u"Status"_s,
                      [away](const R& a) {
                          // The set is captured by value, so the column does not depend on a local
                          // of recompute.
                          return away.contains(a.studentId) ? u"Signed out"_s : u"In"_s;
                      },
                      [away](const R& a) {
                          return away.contains(a.studentId) ? BadgeVariant::Destructive
                                                            : BadgeVariant::Neutral;
                      }),
              });
    m_stack->setCurrentIndex(beds.isEmpty() ? 1 : 0);
}

} // namespace kitabora
