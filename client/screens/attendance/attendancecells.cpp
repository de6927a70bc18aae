/*
 * Turns attendance status keys into labels and badge colours, and paints the register table's
 * special cells. The delegate handles a cell in one of three ways: a red figure, a percentage bar,
 * or the plain painting of its base class. Colours come from a small cache that picks the light or
 * dark theme by the palette of the cell being drawn, so a palette switch is followed at the next
 * paint.
 */
#include "client/screens/attendance/attendancecells.h"

#include "client/widgets/theme.h"

#include <QApplication>
#include <QPainter>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

constexpr int kBarHeight = 8;
constexpr int kBarGap = 8;

} // namespace

// Calls a palette dark when its base colour has a lightness below 128, so 127 is dark and 128 is
// light. Each theme is loaded on first use and then kept, which spares a load per cell. The
// returned reference points into the cache and lives as long as it does.
const Theme& ThemeCache::of(const QPalette& palette) const {
    const bool isDark = palette.color(QPalette::Base).lightness() < 128;
    std::optional<Theme>& slot = isDark ? m_dark : m_light;
    if (!slot)
        slot = Theme::load(isDark);
    return *slot;
}

QString attendanceStatusLabel(const QString& status) {
    return status.isEmpty() ? status : status.left(1).toUpper() + status.mid(1);
}

// Late, excused and an unknown or empty key all end in the outlined badge.
BadgeVariant attendanceStatusVariant(const QString& status) {
    if (status == u"present")
        return BadgeVariant::Neutral;
    if (status == u"absent")
        return BadgeVariant::Destructive;
    return BadgeVariant::Outline;
}

// Both arguments are zero-based column indexes of the model shown in the table.
RegisterTableDelegate::RegisterTableDelegate(int rateColumn, QSet<int> redColumns, QObject* parent)
    : RecordTableDelegate(parent)
    , m_rateColumn(rateColumn)
    , m_redColumns(std::move(redColumns)) {}

void RegisterTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const Theme& theme = m_themes.of(option.palette);
    // The test uses the number in Qt::UserRole, not the displayed text. A cell without a number
    // there converts to 0 and is painted normally.
    if (m_redColumns.contains(index.column()) && index.data(Qt::UserRole).toDouble() > 0) {
        QStyleOptionViewItem red = option;
        const QColor colour = theme.colour(u"destructive"_s);
        // Text covers normal rows and HighlightedText selected ones; with the first alone, the
        // figure would lose its red on selection.
        red.palette.setColor(QPalette::Text, colour);
        red.palette.setColor(QPalette::HighlightedText, colour);
        RecordTableDelegate::paint(painter, red, index);
        return;
    }
    if (index.column() != m_rateColumn) {
        RecordTableDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    painter->save();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    // With its text cleared, the style draws just the cell's background and selection. The bar and
    // the percentage go on top, so leaving the text in would show it twice.
    QStyleOptionViewItem bare = opt;
    bare.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &bare, painter, opt.widget);

    const int pad = inset(option.palette);
    const QRect room = option.rect.adjusted(pad, 0, -pad, 0);
    // The cell reads "97%": the bar takes the figure before the sign.
    const QStringView figure = QStringView(opt.text).chopped(opt.text.endsWith(u'%') ? 1 : 0);
    // "97%" becomes 97. Text that is not a number gives 0 and so an empty track, and clamping
    // keeps the fill within the track.
    const int percent = std::clamp(figure.toInt(), 0, 100);
    // center() names a whole pixel, and the extra 0.5 moves to that pixel's middle. In a cell 41
    // pixels high from y = 0, the track runs from 16.5 to 24.5.
    const QRectF track(room.left(), room.center().y() - kBarHeight / 2.0 + 0.5, kBarWidth,
                       kBarHeight);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(theme.colour(u"subtle"_s));
    painter->drawRoundedRect(track, kBarHeight / 2.0, kBarHeight / 2.0);
    if (percent > 0) {
        QRectF fill = track;
        // At 97 percent the fill is 72 * 97 / 100 = 69.84 pixels wide.
        fill.setWidth(track.width() * percent / 100.0);
        painter->setBrush(theme.colour(u"primary"_s));
        painter->drawRoundedRect(fill, kBarHeight / 2.0, kBarHeight / 2.0);
    }
    QRect text = room;
    text.setLeft(int(track.right()) + kBarGap);
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(QPalette::Text));
    painter->drawText(text, int(Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine), opt.text);
    painter->restore();
}

QSize RegisterTableDelegate::sizeHint(const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const {
    // The base class measures the text alone. The Rate column adds 72 + 8 = 80 pixels for the bar
    // and the gap that paint() puts before the text.
    QSize size = RecordTableDelegate::sizeHint(option, index);
    if (index.column() == m_rateColumn)
        size.rwidth() += kBarWidth + kBarGap;
    return size;
}

} // namespace kitabora
