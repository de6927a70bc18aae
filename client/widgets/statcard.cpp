/*
 * Builds a framed card from four labels, three stacked on the left and the icon at the top right,
 * and keeps them current. The icon is shown as a tinted pixmap, which does not follow later colour
 * changes, so it is painted again whenever the given colour, the palette or the style changes. The
 * source icon and the optional colour are kept for that.
 */
#include "client/widgets/statcard.h"

#include "client/widgets/icons.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace kitabora {

StatCard::StatCard(const QString& label, const QString& value, const QIcon& icon,
                   std::optional<QColor> colour, const QString& sub, QWidget* parent)
    : QFrame(parent)
    , m_label(new QLabel(label))
    , m_value(new QLabel(value))
    , m_sub(new QLabel(sub))
    , m_icon(new QLabel)
    , m_iconSource(icon)
    , m_colour(colour) {
    m_label->setObjectName(u"statLabel"_s);
    m_value->setObjectName(u"statValue"_s);
    m_sub->setObjectName(u"statSub"_s);
    m_sub->setWordWrap(true);
    m_icon->setObjectName(u"statIcon"_s);
    m_icon->setAlignment(Qt::AlignTop | Qt::AlignRight);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(m_label);
    text->addWidget(m_value);
    text->addWidget(m_sub);
    text->addStretch(1);

    // As the card's own layout this adopts the labels, which were made without a parent, so the
    // card deletes them.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 14, 16, 14);
    row->addLayout(text, 1);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    m_sub->setVisible(!sub.isEmpty()); // once it has a parent, so it never opens as a window
    paintIcon();
}

void StatCard::setValue(const QString& value) {
    m_value->setText(value);
}

void StatCard::setSub(const QString& sub) {
    m_sub->setText(sub);
    // A hidden label takes no room in the layout, so an empty sub-line leaves no gap.
    m_sub->setVisible(!sub.isEmpty());
}

void StatCard::setIconColour(std::optional<QColor> colour) {
    if (colour == m_colour)
        return;
    m_colour = colour;
    paintIcon();
}

QString StatCard::value() const {
    return m_value->text();
}

void StatCard::changeEvent(QEvent* event) {
    // Dark mode changes the palette: the primary colour follows it.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        paintIcon();
    QFrame::changeEvent(event);
}

void StatCard::paintIcon() {
    // Highlight is looked up on each call, not stored in m_colour, so the default keeps following
    // the palette.
    const QColor colour = m_colour.value_or(palette().color(QPalette::Highlight));
    m_icon->setPixmap(tintedIcon(m_iconSource, 20, colour, devicePixelRatioF()));
}

} // namespace kitabora
