/*
 * Presents the school's profile as a form and stores it when the user saves. One table, kFields,
 * drives the form: the constructor makes an edit for each entry, and fill() and save() copy text
 * between those edits and a School through member(). The m_edited flag and the remembered school
 * id decide whether recompute() may replace what is in the form.
 */
#include "client/screens/settings/schoolprofiletab.h"

#include "client/frame/appcontext.h"
#include "client/frame/toasts.h"
#include "client/screens/settings/settingsactions.h"
#include "client/session/schoolcontext.h"
#include "client/session/usercontext.h"
#include "core/access/access.h"
#include "core/school/settingsrules.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// The member name is the key throughout: for the edit in m_fields, for its object name and for the
// lookup in member().
struct ProfileField {
    const char16_t* member;
    const char16_t* label;
    int maxLength;
};

// Two to a row; the address takes the whole width.
constexpr ProfileField kFields[] = {
    {u"name", u"School name", 120}, {u"code", u"School code", 20}, {u"motto", u"Motto", 200},
    {u"county", u"County", 60},     {u"phone", u"Phone", 24},      {u"email", u"Email", 120},
    {u"address", u"Address", 300},
};

// Returns a pointer into the given School, valid only as long as that object lives. Any name not
// tested here yields the address, so a new entry in kFields needs its own test.
QString* member(School& s, QStringView name) {
    if (name == u"name")
        return &s.name;
    if (name == u"code")
        return &s.code;
    if (name == u"motto")
        return &s.motto;
    if (name == u"county")
        return &s.county;
    if (name == u"phone")
        return &s.phone;
    if (name == u"email")
        return &s.email;
    return &s.address;
}

} // namespace

SchoolProfileTab::SchoolProfileTab(AppContext& context, QWidget* parent)
    : Card(u"School Profile"_s, parent)
    , m_context(context)
    , m_save(new QPushButton(u"Save Changes"_s)) {
    setObjectName(u"schoolProfileCard"_s);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    int slot = 0;
    for (const ProfileField& f : kFields) {
        const QString name = QString::fromUtf16(f.member);
        auto* edit = new QLineEdit;
        edit->setObjectName(u"profile-"_s + name);
        edit->setAccessibleName(QString::fromUtf16(f.label));
        edit->setMaxLength(f.maxLength);
        auto* label = new QLabel(QString::fromUtf16(f.label));
        label->setBuddy(edit);
        const bool wide = name == u"address";
        // Each pair of slots takes two grid rows, labels above edits. Slot 3, the county, gives
        // row 2 and column 1, so its label is in row 2 and its edit in row 3. The address, at slot
        // 6, spans both columns from row 6. A wide field must fall on an even slot, or it would
        // overlap its left neighbour.
        const int row = (slot / 2) * 2;
        const int column = wide ? 0 : slot % 2;
        grid->addWidget(label, row, column, 1, wide ? 2 : 1);
        grid->addWidget(edit, row + 1, column, 1, wide ? 2 : 1);
        slot += wide ? 2 : 1;
        m_fields.insert(name, edit);
        connect(edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    }
    body()->addLayout(grid);
    m_save->setObjectName(u"saveProfile"_s);
    m_save->setAccessibleName(u"Save Changes"_s);
    m_save->setProperty("variant", u"primary"_s);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    body()->addLayout(buttons);
    connect(m_save, &QPushButton::clicked, this, &SchoolProfileTab::save);
}

void SchoolProfileTab::recompute() {
    const School school = m_context.school.school();
    // Switching to another school discards unsaved typing, which belonged to the previous one.
    if (school.id != m_schoolId || !m_edited)
        fill();
    const std::optional<AppUser> user = m_context.user.user();
    const bool editable = user && can(m_context.stores, &*user, u"action:edit-school-settings"_s);
    for (QLineEdit* edit : std::as_const(m_fields))
        edit->setEnabled(editable);
    m_save->setEnabled(editable);
}

void SchoolProfileTab::fill() {
    School school = m_context.school.school();
    m_schoolId = school.id;
    m_edited = false;
    // setText() doesn't emit textEdited, so filling the form leaves m_edited false.
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        it.value()->setText(*member(school, it.key()));
}

bool SchoolProfileTab::save() {
    // Starts from the current school, so members without a field here, such as the id, keep their
    // values.
    School profile = m_context.school.school();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        *member(profile, it.key()) = it.value()->text();
    // An empty string means there is no problem; any other text is shown to the user as the
    // reason. On refusal m_edited stays set, so recompute() keeps the typed text.
    const QString problem = schoolProfileProblem(profile);
    if (!problem.isEmpty()) {
        m_context.toasts.error(u"Could not save the school profile"_s, problem);
        return false;
    }
    m_edited = false;
    Toasts& toasts = m_context.toasts;
    saveSchoolProfile(m_context, profile, [&toasts] {
        toasts.success(u"Settings saved"_s,
                       u"The school profile is stored for everyone at the school."_s);
    });
    return true;
}

} // namespace kitabora
