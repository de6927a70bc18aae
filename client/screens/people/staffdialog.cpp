/*
 * Builds a staff member's record card once, in the constructor, from the record passed in. Small
 * helpers make the parts: value and contactLine produce the contents, and field puts a caption
 * over them to form a cell of the grid. Only the member's id is kept afterwards, so the record
 * need not outlive the constructor and an open dialog does not follow later changes to it. The
 * staff screen compares that id to tell whose dialog is already open.
 */
#include "client/screens/people/staffdialog.h"

#include "client/widgets/avatar.h"
#include "client/widgets/badge.h"
#include "client/widgets/flowlayout.h"
#include "client/widgets/icons.h"
#include "core/access/roles.h"
#include "core/people/staff.h"
#include "core/util/format.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The size is taken from the label's own font, one point smaller, so it follows the application's
// font.
QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setProperty("muted", true);
    QFont small = label->font();
    small.setPointSizeF(small.pointSizeF() - 1);
    label->setFont(small);
    return label;
}

// A caption over its value, one cell of the details grid.
QWidget* field(const QString& name, QWidget* value, const QString& objectName) {
    // The value is any widget, so a plain label, the contact lines and the subject badges all fit
    // the same cell. The layout makes both parts children of the block.
    auto* block = new QWidget;
    block->setObjectName(objectName);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(caption(name));
    column->addWidget(value);
    return block;
}

QLabel* value(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    // Lets the user select and copy a staff number, phone number or email address with the mouse.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

QWidget* contactLine(const QString& iconName, const QString& text, const QWidget* context) {
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new QLabel;
    // The new line has no parent yet, so the colour and the pixel ratio come from the widget it is
    // meant for. The ratio is passed along for drawing the 16 pixel icon on high density screens.
    const QColor muted = context->palette().color(QPalette::PlaceholderText);
    icon->setPixmap(
        tintedIcon(QIcon::fromTheme(iconName), 16, muted, context->devicePixelRatioF()));
    icon->setFixedSize(16, 16);
    row->addWidget(icon);
    row->addWidget(value(text), 1);
    return line;
}

// A missing or blank number leaves the employment type alone. Type "TSC" with number "12345" gives
// "TSC · 12345".
QString employmentText(const StaffMember& m) {
    const bool hasTsc = m.tscNumber && !m.tscNumber->trimmed().isEmpty();
    return hasTsc ? m.employmentType + u" · "_s + *m.tscNumber : m.employmentType;
}

} // namespace

StaffDialog::StaffDialog(const StaffMember& member, QWidget* parent)
    : QDialog(parent)
    , m_staffId(member.id) {
    setObjectName(u"staffDialog"_s);
    setWindowTitle(member.name);
    setAccessibleName(member.name);
    setMinimumWidth(520);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);

    auto* title = new QHBoxLayout;
    title->setSpacing(14);
    title->addWidget(new Avatar(initials(member.name), 48), 0, Qt::AlignTop);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* name = new QLabel(member.name);
    name->setObjectName(u"staffDialogName"_s);
    QFont large = name->font();
    large.setPointSizeF(large.pointSizeF() + 4);
    large.setWeight(QFont::DemiBold);
    name->setFont(large);
    auto* role = new QLabel(member.position + u" · "_s + member.department);
    role->setObjectName(u"staffDialogPosition"_s);
    role->setProperty("muted", true);
    role->setWordWrap(true);
    names->addWidget(name);
    names->addWidget(role);
    title->addLayout(names, 1);
    column->addLayout(title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(32);
    grid->setVerticalSpacing(16);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    // Short fields fill two equal columns in rows 0 and 1. The contact block in row 2 and the
    // subjects in row 3 span both columns.
    grid->addWidget(field(u"Staff number"_s, value(member.staffNo), u"fieldStaffNumber"_s), 0, 0);
    grid->addWidget(field(u"Role"_s, value(roleLabel(member.role)), u"fieldRole"_s), 0, 1);
    grid->addWidget(field(u"Employment"_s, value(employmentText(member)), u"fieldEmployment"_s), 1,
                    0);
    grid->addWidget(field(u"Joined"_s, value(formatDate(member.joinDate)), u"fieldJoined"_s), 1, 1);

    auto* contact = new QWidget;
    auto* contactColumn = new QVBoxLayout(contact);
    contactColumn->setContentsMargins(0, 0, 0, 0);
    contactColumn->setSpacing(6);
    contactColumn->addWidget(contactLine(u"call-start"_s, member.phone, this));
    contactColumn->addWidget(contactLine(u"mail-message"_s, member.email, this));
    grid->addWidget(field(u"Contact"_s, contact, u"fieldContact"_s), 2, 0, 1, 2);

    // Someone without subjects gets no row at all, rather than a caption with nothing under it.
    if (!member.subjects.isEmpty()) {
        auto* badges = new QWidget;
        auto* flow = new FlowLayout(badges, 6);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const QString& subject : member.subjects)
            flow->addWidget(new Badge(subject, BadgeVariant::Outline));
        grid->addWidget(field(u"Teaching subjects"_s, badges, u"fieldSubjects"_s), 3, 0, 1, 2);
    }
    column->addLayout(grid);
    // Takes up spare height, so the card stays at the top when the dialog is made taller.
    column->addStretch(1);
}

} // namespace kitabora
