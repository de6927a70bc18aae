/*
 * Turns typing into a drop-down list of students and staff and opens the page of the one chosen.
 * Each change of the text or of the school's data runs refresh, which empties the panel, searches
 * again, and either hides the panel or fills, places and shows it. The panel is a child of the
 * overlay host, not of the box, so its position, its stacking and its deletion are handled here.
 * Choosing a result clears the text, which hides the panel, and then navigates.
 */
#include "client/frame/quicksearchbox.h"

#include "client/frame/appcontext.h"
#include "client/frame/quicksearch.h"
#include "client/frame/router.h"
#include "client/session/schoolcontext.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {
constexpr int kPanelWidth = 380;
}

QuickSearchBox::QuickSearchBox(AppContext& context, QWidget* overlayHost, QWidget* parent)
    : QLineEdit(parent)
    , m_context(context)
    , m_overlayHost(overlayHost) {
    setObjectName(u"quickSearch"_s);
    setPlaceholderText(u"Search students, staff..."_s);
    setAccessibleName(u"Search students, staff"_s);
    setClearButtonEnabled(true);
    addAction(QIcon::fromTheme(u"edit-find"_s), QLineEdit::LeadingPosition);
    setMinimumWidth(240);
    setMaximumWidth(320);

    m_panel = new QFrame(overlayHost);
    m_panel->setObjectName(u"quickSearchPanel"_s);
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_rows = new QVBoxLayout(m_panel);
    m_rows->setContentsMargins(6, 6, 6, 6);
    m_rows->setSpacing(0);
    m_panel->hide();
    // Watches the host's size, so that an open panel can be placed again when it changes.
    if (overlayHost)
        overlayHost->installEventFilter(this);

    connect(this, &QLineEdit::textChanged, this, &QuickSearchBox::refresh);
    connect(&m_context.school, &SchoolContext::dataVersionChanged, this, &QuickSearchBox::refresh);
}

// The host may be destroyed first and take the panel along; the guarded pointer is then null and
// nothing is deleted twice.
QuickSearchBox::~QuickSearchBox() {
    delete m_panel.data();
}

void QuickSearchBox::refresh() {
    // m_rows belongs to the panel, so it must not be touched once the panel is gone.
    if (!m_panel)
        return;
    // takeAt hands over the layout item, and deleting the item does not delete its widget, so both
    // are deleted.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QuickSearchResults results =
        quickSearch(m_context.stores, m_context.school.school().id, text());
    if (!results.searched) {
        m_panel->hide();
        return;
    }
    if (results.empty()) {
        auto* none = new QLabel(u"No matches."_s, m_panel);
        none->setObjectName(u"panelEmpty"_s);
        addRow(none);
    }
    if (!results.students.isEmpty()) {
        addHeading(u"Students"_s);
        for (const Student& s : results.students)
            addResult(quickSearchStudentLine(s), u"/students/"_s % s.id);
    }
    // Staff results all lead to the staff page, whereas each student result leads to that
    // student's own path.
    if (!results.staff.isEmpty()) {
        addHeading(u"Staff"_s);
        for (const StaffMember& m : results.staff)
            addResult(quickSearchStaffLine(m), u"/staff"_s);
    }
    // Placed after the rows are in, because the height is measured from them, and raised to lie
    // above the host's other children.
    placePanel();
    m_panel->show();
    m_panel->raise();
}

void QuickSearchBox::addHeading(const QString& text) {
    auto* heading = new QLabel(text, m_panel);
    heading->setObjectName(u"panelHeading"_s);
    addRow(heading);
}

void QuickSearchBox::addResult(const QString& text, const QString& path) {
    auto* row = new QPushButton(text, m_panel);
    row->setObjectName(u"quickSearchResult"_s);
    row->setAccessibleName(text);
    row->setProperty("path", path);
    row->setCursor(Qt::PointingHandCursor);
    connect(row, &QPushButton::clicked, this, [this, path] { choose(path); });
    addRow(row);
}

void QuickSearchBox::addRow(QWidget* row) {
    m_rows->addWidget(row);
    // A child added to a panel already on screen would only be shown after
    // the panel has been sized without it, leaving an empty strip.
    row->show();
}

void QuickSearchBox::choose(const QString& path) {
    clear(); // hides the panel
    m_context.router.navigate(path);
}

void QuickSearchBox::placePanel() {
    if (!m_panel || !m_overlayHost)
        return;
    // The panel hangs 4 pixels below the box in the host's coordinates. It is pulled left to keep
    // 8 pixels free on the right, but never starts left of 8. In a 1024 pixel host with the box at
    // x = 700, a 380 pixel panel starts at 1024 - 380 - 8 = 636.
    const QPoint below = mapTo(m_overlayHost, QPoint(0, height() + 4));
    const int width = qMax(kPanelWidth, this->width());
    const int x = qMin(below.x(), m_overlayHost->width() - width - 8);
    m_panel->setFixedWidth(width);
    m_panel->adjustSize();
    m_panel->move(qMax(8, x), below.y());
}

void QuickSearchBox::keyPressEvent(QKeyEvent* event) {
    // Escape closes the panel and keeps the text. With the panel already hidden, the key goes on
    // to the line edit.
    if (event->key() == Qt::Key_Escape && m_panel && m_panel->isVisible()) {
        m_panel->hide();
        return;
    }
    if ((event->key() == Qt::Key_Down) && m_panel && m_panel->isVisible()) {
        // Rows are created students first, so this is a student whenever one matched. The key is
        // used up even if there are no results.
        if (auto* first = m_panel->findChild<QPushButton*>())
            first->setFocus();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_panel &&
        m_panel->isVisible()) {
        if (auto* first = m_panel->findChild<QPushButton*>()) {
            // The click clears the box, and refresh then deletes this very row, so `first` must
            // not be used afterwards. Without any result, Enter falls through to the line edit.
            first->click();
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

// Only focus lost to the mouse closes the panel, and not while the pointer is over it: hiding it
// then would take the result away before its click is complete.
void QuickSearchBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Focus moving into the panel (keyboard choice) keeps it open.
    if (m_panel && !m_panel->isAncestorOf(QApplication::focusWidget()) &&
        event->reason() == Qt::MouseFocusReason && !m_panel->underMouse())
        m_panel->hide();
}

// Only observes the host: the event is passed on in either case.
bool QuickSearchBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_overlayHost && event->type() == QEvent::Resize && m_panel &&
        m_panel->isVisible())
        placePanel();
    return QLineEdit::eventFilter(watched, event);
}

} // namespace kitabora
