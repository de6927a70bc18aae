/*
 * Builds the card of one school from its title, motto, tags and contact lines, and makes the whole
 * card act as a button. The constructor fills the body once from the given school and keeps just
 * the id and the current flag, so a changed school needs a new card. A left click or an activating
 * key emits clicked with the id, and whoever is connected decides what follows.
 */
#include "client/screens/people/schoolcard.h"

#include "client/widgets/badge.h"
#include "client/widgets/icons.h"
#include "core/school/structure.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Raises the first character and leaves the rest as it is: "mixed day" becomes "Mixed day".
QString capitalised(const QString& text) {
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

// A muted icon in front of a line of contact detail.
QWidget* detailLine(const QString& iconName, const QString& text, const QWidget* context) {
    // Created without a parent; the layout it is added to gives it one. The context widget only
    // supplies the palette and the pixel ratio for the icon.
    auto* line = new QWidget;
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* icon = new QLabel;
    const QColor muted = context->palette().color(QPalette::PlaceholderText);
    icon->setPixmap(
        tintedIcon(QIcon::fromTheme(iconName), 16, muted, context->devicePixelRatioF()));
    icon->setFixedSize(16, 16);
    auto* label = new QLabel(text);
    label->setProperty("muted", true);
    label->setWordWrap(true);
    // Aligned to the top so that the icon stays beside the first line when a long address wraps.
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(label, 1);
    return line;
}

} // namespace

SchoolCard::SchoolCard(const School& school, bool current, QWidget* parent)
    : Card({}, parent)
    , m_schoolId(school.id)
    , m_current(current) {
    setObjectName(u"schoolCard-"_s + school.id);
    setAccessibleName(school.name);
    setAccessibleDescription(current ? u"Current"_s : QString());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setProperty("current", current);
    // The shared rule for labels inside cards strips every border, the
    // outline of outlined badges included; they get it back here.
    QString style = u"kitabora--Badge[variant=\"outline\"] { border: 1px solid palette(mid); }"_s;
    // In a Qt style sheet the :: of a namespaced class name is written as --, so this selector
    // matches kitabora::SchoolCard.
    if (current) // the current school stands out by its outline in the primary colour
        style += u" kitabora--SchoolCard { border: 2px solid palette(highlight); }"_s;
    setStyleSheet(style);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    auto* name = new QLabel(school.name);
    name->setObjectName(u"cardTitle"_s);
    titleRow->addWidget(name, 0);
    if (current)
        titleRow->addWidget(new Badge(u"Current"_s, BadgeVariant::Neutral), 0, Qt::AlignVCenter);
    titleRow->addStretch(1);
    body()->addLayout(titleRow);

    // Without a motto the line is left out, as it would otherwise show an empty pair of quotation
    // marks.
    if (!school.motto.isEmpty()) {
        auto* motto = new QLabel(u"\u201C"_s + school.motto + u"\u201D"_s);
        motto->setProperty("muted", true);
        motto->setWordWrap(true);
        QFont italic = motto->font();
        italic.setItalic(true);
        motto->setFont(italic);
        body()->addWidget(motto);
    }

    auto* badges = new QHBoxLayout;
    badges->setSpacing(6);
    const QStringList tags{capitalised(school.type), school.code, school.county + u" County"_s};
    for (const QString& text : tags)
        badges->addWidget(new Badge(text, BadgeVariant::Outline));
    badges->addStretch(1);
    body()->addLayout(badges);

    body()->addSpacing(4);
    body()->addWidget(detailLine(u"mark-location"_s, school.address, this));
    body()->addWidget(detailLine(u"call-start"_s, school.phone, this));
    body()->addWidget(detailLine(u"mail-message"_s, school.email, this));
    body()->addStretch(1);
}

// The click counts on release and only inside the card, so dragging off the card before letting go
// cancels it. The base class is still called after the signal, so a connected slot must not delete
// the card at once.
void SchoolCard::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked(m_schoolId);
    Card::mouseReleaseEvent(event);
}

void SchoolCard::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        // The key is used up here; keys other than these three go on to the base class.
        Q_EMIT clicked(m_schoolId);
        return;
    }
    Card::keyPressEvent(event);
}

} // namespace kitabora
