#pragma once

#include "client/widgets/badgevariant.h"
#include "client/widgets/tablecells.h"
#include "client/widgets/theme.h"

#include <QSet>
#include <QString>

namespace kitabora {

// "present" → "Present"; present neutral, absent red, late and excused outlined.
QString attendanceStatusLabel(const QString& status);
BadgeVariant attendanceStatusVariant(const QString& status);

// The design values of the palette a cell is drawn in, read once per palette.
class ThemeCache {
public:
    const Theme& of(const QPalette& palette) const;

private:
    mutable std::optional<Theme> m_light;
    mutable std::optional<Theme> m_dark;
};

// The register table's cells: figures in the red of the theme where a column
// says so (the absent count above 0), and the Rate column as a bar filled to
// the row's whole percentage followed by the percentage.
class RegisterTableDelegate : public RecordTableDelegate {
    Q_OBJECT
public:
    // `rateColumn` holds whole percentages ("97%"); the figures of
    // `redColumns` are red above 0.
    RegisterTableDelegate(int rateColumn, QSet<int> redColumns, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kBarWidth = 72;

private:
    int m_rateColumn;
    QSet<int> m_redColumns;
    ThemeCache m_themes;
};

} // namespace kitabora
