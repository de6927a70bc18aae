/*
 * Draws the cells of record tables by their column's kind and shares a table's width out among its
 * columns. The delegate lets the style paint the background and selection with the content taken
 * out, then draws the pill, the initials or the icon and text itself. Its size hint adds up the
 * same parts, and both the tooltip and the column widths rest on that hint. The set-up function
 * ties this together: it installs the delegate and a resize watcher, and has the columns fitted
 * again after a model reset.
 */
#include "client/widgets/tablecells.h"

#include "core/util/format.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QToolTip>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

struct PillColours {
    QColor fill;
    QColor border;
    QColor text;
};

// A transparent border means no border: drawPill tests its alpha and then sets no pen. Neutral
// leaves the switch for the last return, as would a number outside the enum, so a caller gets a
// full set of colours in either case.
PillColours coloursOf(BadgeVariant variant, const Theme& theme) {
    const QColor none(Qt::transparent);
    switch (variant) {
    case BadgeVariant::Outline:
        return {none, theme.colour(u"borderStrong"_s), theme.colour(u"text"_s)};
    case BadgeVariant::Destructive:
        return {theme.colour(u"destructiveSoft"_s), none, theme.colour(u"destructive"_s)};
    case BadgeVariant::Success:
        return {theme.colour(u"successSoft"_s), none, theme.colour(u"success"_s)};
    case BadgeVariant::Warning:
        return {theme.colour(u"warningSoft"_s), none, theme.colour(u"warning"_s)};
    case BadgeVariant::Primary:
        return {theme.colour(u"primary"_s), none, theme.colour(u"primaryText"_s)};
    case BadgeVariant::Neutral:
        break;
    }
    return {theme.colour(u"subtle"_s), theme.colour(u"border"_s), theme.colour(u"text"_s)};
}

constexpr int kPillPadding = 8;
constexpr int kPillHeight = 20;
constexpr int kAvatar = 28;
constexpr int kAvatarGap = 10;
constexpr int kIconGap = 8;

QFont badgeFont(const QFont& base) {
    QFont f = base;
    // One point smaller than the cell's text, but not below 7. A font sized in pixels reports -1
    // points and so ends at 7 as well.
    f.setPointSizeF(std::max(7.0, f.pointSizeF() - 1));
    f.setWeight(QFont::DemiBold);
    return f;
}

CellKind kindOf(const QModelIndex& index) {
    // A model that does not know the role answers with an invalid value; toInt makes that 0, which
    // is CellKind::Text.
    return CellKind(index.data(kCellKindRole).toInt());
}

QColor textColour(const QStyleOptionViewItem& option) {
    const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                               : QPalette::Inactive;
    const bool selected = option.state & QStyle::State_Selected;
    return option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
}

void drawPill(QPainter* painter, const QRect& room, const QString& text, const QFont& font,
              const PillColours& c) {
    const QFontMetrics fm(font);
    const int needed = fm.horizontalAdvance(text) + 2 * kPillPadding;
    // A word 60 wide needs 60 + 16 = 76. In a room of 50 the pill is 50 wide and the word is cut
    // to the 34 left between the paddings.
    const int width = std::min(needed, room.width());
    // The half pixel and the height of 19 put the top and bottom strokes in the middle of a pixel
    // row, so antialiasing does not smear them over two.
    const QRectF pill(room.left(), room.center().y() - kPillHeight / 2.0 + 0.5, width,
                      kPillHeight - 1);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(c.border.alpha() ? QPen(c.border, 1) : Qt::NoPen);
    painter->setBrush(c.fill);
    painter->drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
    painter->setFont(font);
    painter->setPen(c.text);
    const QRectF inner = pill.adjusted(kPillPadding, 0, -kPillPadding, 0);
    // Cut only when the cell is narrower than the word: the metrics' own
    // eliding may cut a word that its advance says fits.
    const QString shown =
        needed <= room.width() ? text : fm.elidedText(text, Qt::ElideRight, int(inner.width()));
    painter->drawText(inner, Qt::AlignCenter | Qt::TextDontClip, shown);
}

void drawInitials(QPainter* painter, const QRect& circle, const QString& name, const QFont& base,
                  const QColor& primary) {
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = primary;
    fill.setAlphaF(0.16);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    const QRectF round = QRectF(circle).adjusted(0.5, 0.5, -0.5, -0.5);
    painter->drawEllipse(round);
    QFont f = base;
    // Three eighths of the circle, rounded down: 28 gives 10 pixels. Circles under 24 stay at 9.
    f.setPixelSize(std::max(9, circle.width() * 3 / 8));
    f.setWeight(QFont::DemiBold);
    painter->setFont(f);
    painter->setPen(primary);
    painter->drawText(round, Qt::AlignCenter, initials(name));
}

} // namespace

RecordTableDelegate::RecordTableDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {}

// Light or dark is judged from the palette's Base colour, so the cells follow the table they are
// drawn in. Each theme is loaded on first use and kept, because this runs for each cell painted or
// measured; the reference returned points into that slot.
const Theme& RecordTableDelegate::themeFor(const QPalette& palette) const {
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    std::optional<Theme>& slot = dark ? m_dark : m_light;
    if (!slot)
        slot = Theme::load(dark);
    return *slot;
}

int RecordTableDelegate::inset(const QPalette& palette) const {
    // The header's labels sit this far in (its padding is the same value).
    const QString space = themeFor(palette).values.value(u"space"_s);
    // "12px" loses its last two characters and gives 12, and a plain "12" is read as it is. A
    // missing or unreadable value becomes 0 and falls back to 8.
    const int value = QStringView(space).chopped(space.endsWith(u"px") ? 2 : 0).toInt();
    return value > 0 ? value : 8;
}

void RecordTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // Text and icon are copied here because the option is emptied below, before the style draws
    // it.
    const QString text = opt.text;
    const QIcon icon = opt.icon;
    const bool hasIcon = opt.features & QStyleOptionViewItem::HasDecoration;

    // Background, selection and focus as for any cell; the content is drawn here.
    opt.text.clear();
    opt.icon = QIcon();
    opt.features &= ~QStyleOptionViewItem::HasDecoration;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const int pad = inset(option.palette);
    QRect room = option.rect.adjusted(pad, 0, -pad, 0);
    // Nothing is drawn for an empty text, so a null value leaves no empty pill or bare circle. A
    // tick box has already come from the style. This return stands before save(), so it owes no
    // restore().
    if (room.width() <= 0 || text.isEmpty())
        return;

    painter->save();
    // Figures are not shortened, so the clip is what stops one wider than its column from running
    // into the next cell.
    painter->setClipRect(option.rect);
    const CellKind kind = kindOf(index);
    if (kind == CellKind::Badge) {
        const auto variant = BadgeVariant(index.data(kBadgeVariantRole).toInt());
        drawPill(painter, room, text, badgeFont(opt.font),
                 coloursOf(variant, themeFor(option.palette)));
        painter->restore();
        return;
    }
    if (kind == CellKind::Person) {
        // A row 40 high gives the full 28; one of 24 gives 20, which leaves 2 pixels above and
        // below.
        const int diameter = std::min(kAvatar, room.height() - 4);
        const QRect circle(room.left(), room.center().y() - diameter / 2, diameter, diameter);
        // The theme's accent: a table's own highlight is its pale selection colour.
        drawInitials(painter, circle, text, opt.font,
                     themeFor(option.palette).colour(u"primary"_s));
        // QRect::right() is the last pixel inside, hence the 1: a circle from 8 ends at 35, and
        // the name starts at 8 + 28 + 10 = 46.
        room.setLeft(circle.right() + 1 + kAvatarGap);
    } else if (hasIcon) {
        const QSize size = opt.decorationSize;
        const QRect place(room.left(), room.center().y() - size.height() / 2, size.width(),
                          size.height());
        icon.paint(painter, place);
        room.setLeft(place.right() + 1 + kIconGap);
    }
    // A Number column goes right whatever alignment its definition gives.
    const Qt::Alignment alignment =
        kind == CellKind::Number ? Qt::AlignRight | Qt::AlignVCenter : opt.displayAlignment;
    const QString shown = kind == CellKind::Number
                              ? text
                              : opt.fontMetrics.elidedText(text, Qt::ElideRight, room.width());
    painter->setFont(opt.font);
    painter->setPen(textColour(option));
    painter->drawText(room, int(alignment | Qt::TextSingleLine), shown);
    painter->restore();
}

// Has to count the same parts as paint, for helpEvent and fitColumns judge by it whether a text
// fits. A person's name 90 wide with an inset of 8 needs 28 + 10 + 90 + 16 = 144. When paint
// changes its gaps or fonts, this must change with it.
QSize RecordTableDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    int content = 0;
    int height = opt.fontMetrics.height();
    switch (kindOf(index)) {
    case CellKind::Badge:
        content = QFontMetrics(badgeFont(opt.font)).horizontalAdvance(opt.text) + 2 * kPillPadding;
        height = std::max(height, kPillHeight);
        break;
    case CellKind::Person:
        content = kAvatar + kAvatarGap + opt.fontMetrics.horizontalAdvance(opt.text);
        height = std::max(height, kAvatar);
        break;
    case CellKind::Text:
    case CellKind::Number:
        content = opt.fontMetrics.horizontalAdvance(opt.text);
        if (opt.features & QStyleOptionViewItem::HasDecoration) {
            content += opt.decorationSize.width() + kIconGap;
            height = std::max(height, opt.decorationSize.height());
        }
        break;
    }
    return {content + 2 * inset(option.palette), height + 8};
}

bool RecordTableDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                    const QStyleOptionViewItem& option, const QModelIndex& index) {
    // The full value is offered only where the cell is narrower than its hint, and where the model
    // has no tooltip of its own, which then goes first through the base class.
    if (event && event->type() == QEvent::ToolTip && index.data(Qt::ToolTipRole).isNull() &&
        sizeHint(option, index).width() > option.rect.width()) {
        QToolTip::showText(event->globalPos(), index.data().toString(), view, option.rect);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

namespace {

// Refits a table's columns whenever its viewport changes size.
class ColumnFitter : public QObject {
public:
    // The table is the parent, so the fitter is deleted with it and needs no other owner.
    explicit ColumnFitter(QTableView* table)
        : QObject(table)
        , m_table(table) {
        // The viewport is watched, not the table, because its width is what the columns share; it
        // can change without the table's own size changing, as when a scroll bar appears.
        table->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && watched == m_table->viewport())
            fitColumns(m_table);
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* m_table;
};

// Room between one column's content and the next one's, beyond the cells' insets.
constexpr int kColumnGap = 16;
// A text column gives up width down to its header's, but never below this.
constexpr int kNarrowestText = 72;

// Shares `amount` out over the columns in proportion to `weights`; the last
// weighted column takes what rounding leaves.
QList<int> shares(int amount, const QList<int>& weights) {
    QList<int> out(weights.size(), 0);
    qint64 total = 0;
    int last = -1;
    for (int i = 0; i < weights.size(); ++i) {
        total += weights.at(i);
        if (weights.at(i) > 0)
            last = i;
    }
    // With no positive weight nobody takes a share, and the amount stays unused.
    if (total <= 0)
        return out;
    int given = 0;
    for (int i = 0; i < weights.size(); ++i) {
        // 10 over the weights 1, 1, 0, 1 gives 3, 3, 0 and then 10 - 6 = 4, so the shares add up
        // to the amount exactly. The product is 64-bit because pixels times a weight could
        // overflow an int.
        out[i] = i == last ? amount - given : int(qint64(amount) * weights.at(i) / total);
        given += out.at(i);
    }
    return out;
}

} // namespace

// Works in two passes: first each column's natural width and its floor are measured, then spare
// room is handed out or missing room is cut from the columns that can shrink. The header is
// touched only at the end, so all decisions rest on the same measurements. Needs a model; without
// one, or without columns, it does nothing.
void fitColumns(QTableView* table) {
    QHeaderView* header = table->horizontalHeader();
    QAbstractItemModel* model = table->model();
    const int count = header->count();
    if (count == 0 || !model)
        return;
    QList<int> widths;
    QList<int> floors; // how far each column may shrink; its own width for figures and badges
    QList<int> fixed;  // what does not shrink with the text: a person's initials
    QList<int> growth; // how much of any spare room a column takes: none for tick boxes
    int total = 0;
    for (int c = 0; c < count; ++c) {
        const int headerWidth = header->sectionSizeHint(c);
        // QTableView makes this method protected while its base has it public, hence the cast. The
        // call is virtual, so the table's own version still runs and asks the delegate for its
        // hints.
        const int cells = static_cast<const QAbstractItemView*>(table)->sizeHintForColumn(c);
        const auto kind = CellKind(model->headerData(c, Qt::Horizontal, kCellKindRole).toInt());
        // A column of tick boxes holds the box and nothing else: as wide as
        // its header, never wider, never cut.
        if (model->rowCount() > 0 && model->flags(model->index(0, c)) & Qt::ItemIsUserCheckable) {
            widths.append(headerWidth);
            floors.append(headerWidth);
            fixed.append(0);
            growth.append(0);
            total += headerWidth;
            continue;
        }
        const int natural = std::max(headerWidth, cells) + kColumnGap;
        const bool cuttable = kind == CellKind::Text || kind == CellKind::Person;
        widths.append(natural);
        growth.append(natural);
        // With a natural width of 200, a header of 60 gives a floor of max(68, 72) = 72 and a
        // header of 90 gives 98. A column naturally 50 wide keeps its 50: the floor is not allowed
        // above the natural width.
        floors.append(
            cuttable ? std::min(natural, std::max(headerWidth + kColumnGap / 2, kNarrowestText))
                     : natural);
        fixed.append(kind == CellKind::Person ? kAvatar + kAvatarGap : 0);
        total += natural;
    }
    // When even the texts cut to their headers leave no room, a badge gives
    // way too (its word cut, the whole word in the tooltip) rather than the
    // table scrolling sideways.
    int floorTotal = 0;
    for (int f : std::as_const(floors))
        floorTotal += f;
    // A floor is at most its column's width, so when this holds the widths do not fit either and
    // the cutting branch below follows.
    if (floorTotal > table->viewport()->width())
        for (int c = 0; c < count; ++c)
            if (CellKind(model->headerData(c, Qt::Horizontal, kCellKindRole).toInt()) ==
                CellKind::Badge)
                floors[c] =
                    std::min(widths.at(c),
                             std::max(header->sectionSizeHint(c) + kColumnGap / 2, kNarrowestText));
    const int room = table->viewport()->width() - total;
    if (room >= 0) {
        const QList<int> extra = shares(room, growth);
        for (int c = 0; c < count; ++c)
            widths[c] += extra.at(c);
    } else {
        // The widest texts give way first, all down to one common width
        // where that is enough: the fewest cells are cut.
        const auto cappedWidth = [&](int c, int cap) {
            // The cap limits the text, so a Person column gets 38 pixels more for its circle. For
            // a width of 200 and a floor of 72, a cap of 100 gives 100 for Text and 138 for
            // Person; a cap of 50 leaves Text at 72. Figures have their full width as floor and do
            // not move.
            return std::min(widths.at(c), std::max(cap + fixed.at(c), floors.at(c)));
        };
        // The total cut at a given cap. It never grows as the cap rises, and the binary search
        // below depends on that.
        const auto cutAt = [&](int cap) {
            int cut = 0;
            for (int c = 0; c < count; ++c)
                cut += widths.at(c) - cappedWidth(c, cap);
            return cut;
        };
        int low = 0;
        int high = *std::max_element(widths.cbegin(), widths.cend());
        while (low < high) { // the widest cap that still cuts enough
            // Rounding up makes the search end: with high one above low, rounding down would test
            // low again for ever. If even a cap of 0 cuts too little, low ends at 0, all columns
            // stand at their floors and the table scrolls sideways.
            const int cap = (low + high + 1) / 2;
            if (cutAt(cap) >= -room)
                low = cap;
            else
                high = cap - 1;
        }
        // Whole pixels can cut slightly too much, and the first shortened columns get that back.
        // Texts of 300, 200 and 100 in 451 pixels must lose 149; a cap of 175 cuts 150, so the
        // result is 176, 175 and 100. When the floors prevented a full cut this is negative and
        // nothing is given back.
        int surplus = cutAt(low) - -room;
        for (int c = 0; c < count; ++c) {
            const int capped = cappedWidth(c, low);
            const int back = std::min(surplus, widths.at(c) - capped);
            widths[c] = capped + std::max(0, back);
            surplus -= std::max(0, back);
        }
    }
    for (int c = 0; c < count; ++c)
        header->resizeSection(c, widths.at(c));
}

namespace {

// Makes the table exactly as tall as its content, counting each row at the default height: a
// header of 32, 5 rows of 40 and a frame of 1 give 32 + 200 + 2 = 234. The horizontal bar counts
// only while it shows, and the column widths decide that, so fitColumns comes first.
void fitHeight(QTableView* table) {
    const int rows = table->model()->rowCount();
    const int height =
        table->horizontalHeader()->sizeHint().height() +
        rows * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth() +
        (table->horizontalScrollBar()->isVisible() ? table->horizontalScrollBar()->height() : 0);
    table->setFixedHeight(height);
}

} // namespace

void setUpRecordTable(QTableView* table, QAbstractItemModel* model, const QString& objectName,
                      const QString& accessibleName, bool fitsRows) {
    table->setObjectName(objectName);
    table->setAccessibleName(accessibleName);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setTextElideMode(Qt::ElideRight);
    table->setAlternatingRowColors(false);
    table->verticalHeader()->setVisible(false);
    // Tall enough for a Person cell, whose circle of 28 plus 8 asks for 36.
    table->verticalHeader()->setDefaultSectionSize(40);
    table->horizontalHeader()->setHighlightSections(false);
    // Only the fallback: a header whose model answers the alignment role, as for figures, uses
    // that answer.
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setStretchLastSection(false);
    table->horizontalHeader()->setMinimumSectionSize(24);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // A view does not take ownership of its delegate, so the table is given as parent to delete
    // it.
    table->setItemDelegate(new RecordTableDelegate(table));
    table->setModel(model);
    new ColumnFitter(table);
    // A table as tall as its rows never scrolls up and down.
    if (fitsRows)
        table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Connected after setModel, so the table's own handling of the reset has run before the
    // columns are measured. With the table as context the connection ends when it is destroyed,
    // and the captured pointer is not used afterwards. Cells or headers changed in place do not
    // refit anything here; that waits for the next reset or resize.
    QObject::connect(model, &QAbstractItemModel::modelReset, table, [table, fitsRows] {
        fitColumns(table);
        if (fitsRows)
            fitHeight(table);
    });
}

} // namespace kitabora
