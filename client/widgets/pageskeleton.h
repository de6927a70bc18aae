#pragma once

#include <QIcon>
#include <QString>

#include <functional>
#include <optional>

class QBoxLayout;
class QHBoxLayout;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace kitabora {

class PageHeader;
class SchoolContext;
class StatCard;

// The frame every screen shares, top to bottom: the page header (title,
// description, actions), a row of stat cards, then the screen's own content,
// usually a set of tabs; and the screen's redraw whenever the current school
// or the data version changes. Build it at the top of the screen's
// constructor, keep what must be updated later, and let it go:
//
//     Staff::Staff(AppContext& context, QWidget* parent)
//         : QWidget(parent), m_context(context)
//     {
//         PageSkeleton page(this, u"Staff"_s);
//         m_header = page.header();
//         m_total = page.addStat(u"statTotalStaff"_s, u"Total Staff"_s, QIcon::fromTheme(u"…"_s));
//         QTabWidget* tabs = page.addTabs(u"staffTabs"_s, u"Staff"_s);
//         tabs->addTab(buildDirectoryTab(), u"Directory"_s);
//         page.recomputeOnChanges(context.school, [this] { recompute(); });
//     }
//
// The screen keeps its object name and its own widgets; the skeleton only
// lays them out with the spacing all screens share.
class PageSkeleton {
public:
    // Lays the screen out (it must not have a layout yet) and puts the header on top.
    PageSkeleton(QWidget* screen, const QString& title, const QString& description = {});

    PageHeader* header() const { return m_header; }
    QVBoxLayout* layout() const { return m_column; }

    // A stat card at the end of the stat row (made on first use, below the header).
    StatCard* addStat(const QString& objectName, const QString& label, const QIcon& icon,
                      std::optional<QColor> colour = std::nullopt);
    // The screen's tabs, taking the room left; `accessibleName` names the tab set.
    QTabWidget* addTabs(const QString& objectName, const QString& accessibleName);
    // Any other content, in order, below what is there.
    void addContent(QWidget* content, int stretch = 0);

    // Calls `recompute` now, and again whenever the school changes or the
    // data version goes up, for as long as the screen lives.
    void recomputeOnChanges(SchoolContext& school, std::function<void()> recompute) const;

    // Between the header, the stat row and the content, and between cards.
    static constexpr int kSpacing = 16;

private:
    QWidget* m_screen;
    QVBoxLayout* m_column;
    PageHeader* m_header;
    QHBoxLayout* m_stats = nullptr;
};

} // namespace kitabora
