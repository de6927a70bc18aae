#include "client/widgets/tablecells.h"

#include "client/widgets/theme.h"

#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

struct PillColours {
    QColor fill;
    QColor border;
    QColor text;
};

PillColours coloursOf(BadgeVariant variant, const Theme& theme)
{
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
    case BadgeVariant::Neutral:
        break;
    }
    return {theme.colour(u"subtle"_s), theme.colour(u"border"_s), theme.colour(u"text"_s)};
}

constexpr int kPadX = 8;
constexpr int kPillHeight = 20;

} // namespace

BadgeDelegate::BadgeDelegate(VariantOf variantOf, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_variantOf(std::move(variantOf))
{
}

void BadgeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const
{
    // Background and selection as for any cell, but without the text.
    QStyleOptionViewItem base = option;
    initStyleOption(&base, index);
    base.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : nullptr;
    if (style)
        style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return;
    const PillColours c = coloursOf(m_variantOf(index), themeFor(option.palette));

    QFont f = option.font;
    f.setPointSizeF(std::max(7.0, f.pointSizeF() - 1));
    f.setWeight(QFont::DemiBold);
    const QFontMetrics fm(f);
    const int width = fm.horizontalAdvance(text) + 2 * kPadX;
    const QRect cell = option.rect.adjusted(8, 0, -4, 0);
    const QRectF pill(cell.left(), cell.center().y() - kPillHeight / 2.0 + 0.5,
                      std::min(width, cell.width()), kPillHeight - 1);

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(c.border.alpha() ? QPen(c.border, 1) : Qt::NoPen);
    painter->setBrush(c.fill);
    painter->drawRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
    painter->setFont(f);
    painter->setPen(c.text);
    painter->drawText(pill, Qt::AlignCenter, text);
    painter->restore();
}

const Theme& BadgeDelegate::themeFor(const QPalette& palette) const
{
    const bool dark = palette.color(QPalette::Base).lightness() < 128;
    std::optional<Theme>& slot = dark ? m_dark : m_light;
    if (!slot)
        slot = Theme::load(dark);
    return *slot;
}

QSize BadgeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setWidth(s.width() + 2 * kPadX + 8);
    s.setHeight(std::max(s.height(), kPillHeight + 8));
    return s;
}

QPixmap initialsPixmap(const QString& initials, int diameter, const QColor& primary, qreal dpr)
{
    QPixmap out(qRound(diameter * dpr), qRound(diameter * dpr));
    out.setDevicePixelRatio(dpr);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = primary;
    fill.setAlphaF(0.16);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    const QRectF circle(0.5, 0.5, diameter - 1, diameter - 1);
    p.drawEllipse(circle);
    QFont f;
    f.setPixelSize(std::max(9, diameter * 3 / 8));
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.setPen(primary);
    p.drawText(circle, Qt::AlignCenter, initials);
    return out;
}

namespace {

// Refits a table's columns whenever its viewport changes size.
class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTableView* table)
        : QObject(table)
        , m_table(table)
    {
        table->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && watched == m_table->viewport())
            fitColumns(m_table);
        return QObject::eventFilter(watched, event);
    }

private:
    QTableView* m_table;
};

constexpr int kColumnPadding = 24;

} // namespace

void fitColumns(QTableView* table)
{
    QHeaderView* header = table->horizontalHeader();
    const int count = header->count();
    if (count == 0)
        return;
    table->resizeColumnsToContents();
    QList<int> widths;
    int total = 0;
    for (int c = 0; c < count; ++c) {
        widths.append(header->sectionSize(c) + kColumnPadding);
        total += widths.last();
    }
    const int room = table->viewport()->width() - total;
    if (room > 0) {
        int given = 0;
        for (int c = 0; c < count; ++c) {
            const int share = c + 1 == count ? room - given : room * widths.at(c) / total;
            widths[c] += share;
            given += share;
        }
    }
    for (int c = 0; c < count; ++c)
        header->resizeSection(c, widths.at(c));
}

namespace {

void fitHeight(QTableView* table)
{
    const int rows = table->model()->rowCount();
    const int height = table->horizontalHeader()->sizeHint().height()
        + rows * table->verticalHeader()->defaultSectionSize() + 2 * table->frameWidth()
        + (table->horizontalScrollBar()->isVisible() ? table->horizontalScrollBar()->height() : 0);
    table->setFixedHeight(height);
}

} // namespace

void setUpRecordTable(QTableView* table, QAbstractItemModel* model, const QString& objectName,
                      const QString& accessibleName, bool fitsRows)
{
    table->setObjectName(objectName);
    table->setAccessibleName(accessibleName);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->setWordWrap(false);
    table->setAlternatingRowColors(false);
    table->verticalHeader()->setVisible(false);
    table->verticalHeader()->setDefaultSectionSize(40);
    table->horizontalHeader()->setHighlightSections(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->horizontalHeader()->setStretchLastSection(false);
    table->setIconSize(QSize(28, 28));
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    table->setModel(model);
    new ColumnFitter(table);
    // Cells keep clear of their neighbours, right-aligned numbers included.
    table->setStyleSheet(u"QTableView::item { padding-left: 8px; padding-right: 8px; }"_s);
    QObject::connect(model, &QAbstractItemModel::modelReset, table, [table, fitsRows] {
        fitColumns(table);
        if (fitsRows)
            fitHeight(table);
    });
}

} // namespace kitabora
