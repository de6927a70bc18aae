/*
 * Paints the entry cells of the mark sheet as input boxes, edits them in place and moves the focus
 * from row to row. The delegate asks the model, through its custom roles, how a cell is to be
 * drawn, and hands the typed text back at each keystroke. It catches Enter and the up and down
 * keys in its event filter, commits the text and emits moveRequested. The view then works out the
 * target from a cell number that counts the entry cells row by row, and opens the editor there.
 */
#include "client/screens/marks/marksheetview.h"

#include "client/screens/marks/marksheetmodel.h"
#include "client/widgets/icons.h"
#include "core/academics/entrycolumns.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace kitabora {

MarkCellDelegate::MarkCellDelegate(QObject* parent)
    : RecordTableDelegate(parent) {}

// Each theme is loaded on its first use and kept in a mutable member, so painting many cells does
// not load it again. The palette is looked at on every call, so a change between light and dark
// shows at the next paint. A window lightness under 128, on a scale up to 255, counts as dark.
const Theme& MarkCellDelegate::theme(const QPalette& palette) const {
    const bool dark = palette.color(QPalette::Window).lightness() < 128;
    std::optional<Theme>& held = dark ? m_dark : m_light;
    if (!held)
        held = Theme::load(dark);
    return *held;
}

namespace {

// The input box of an entry cell, leaving room under it for the note.
QRect boxOf(const QRect& cell) {
    // The box starts 4 pixels down and is 28 high, so a 50 pixel row keeps 18 pixels under it for
    // the note.
    return QRect(cell.left() + 6, cell.top() + 4, cell.width() - 12, 28);
}

} // namespace

void MarkCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    if (index.data(MarkSheetModel::kAuditRole).toBool()) {
        // The info button: the cell's background, then the icon where its text would start.
        RecordTableDelegate::paint(painter, option, index);
        const int size = 18;
        const QRect icon(option.rect.left() + inset(option.palette),
                         option.rect.center().y() - size / 2, size, size);
        painter->drawPixmap(icon, tintedIcon(QIcon::fromTheme(u"documentinfo"_s), size,
                                             theme(option.palette).colour(u"primary"_s),
                                             painter->device()->devicePixelRatioF()));
        return;
    }
    if (!index.data(MarkSheetModel::kEntryCellRole).toBool()) {
        RecordTableDelegate::paint(painter, option, index);
        return;
    }
    const Theme& t = theme(option.palette);
    const bool enabled = index.flags() & Qt::ItemIsEnabled;
    const QString note = index.data(MarkSheetModel::kInvalidNoteRole).toString();
    const QRect box = boxOf(option.rect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Moving the outline in by half a pixel puts a 1 pixel line on the pixel centres, so
    // antialiasing does not smear it over two rows of pixels.
    path.addRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    painter->fillPath(path, enabled ? t.colour(u"surface"_s) : t.colour(u"subtle"_s));
    QPen pen(note.isEmpty()
                 ? ((option.state & QStyle::State_HasFocus) ? t.colour(u"primary"_s)
                                                            : t.colour(u"borderStrong"_s))
                 : t.colour(u"destructive"_s));
    pen.setWidthF(note.isEmpty() ? 1.0 : 1.5);
    painter->setPen(pen);
    painter->drawPath(path);
    painter->setPen(enabled ? t.colour(u"text"_s) : t.colour(u"muted"_s));
    painter->setFont(option.font);
    painter->drawText(box.adjusted(8, 0, -8, 0), Qt::AlignRight | Qt::AlignVCenter,
                      index.data().toString());
    if (!note.isEmpty()) {
        QFont small = option.font;
        small.setPointSizeF(small.pointSizeF() * 0.8);
        painter->setFont(small);
        painter->setPen(t.colour(u"destructive"_s));
        // QRect::bottom() is the last row inside the box, hence the + 1. In a 50 pixel cell the
        // box ends at row 31, and the note gets rows 32 to 49.
        painter->drawText(
            QRect(box.left(), box.bottom() + 1, box.width(), option.rect.bottom() - box.bottom()),
            Qt::AlignLeft | Qt::AlignTop, note);
    }
    painter->restore();
}

QWidget* MarkCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                        const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setObjectName(u"markCellEditor"_s);
    editor->setAccessibleName(index.data(Qt::AccessibleTextRole).toString());
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    editor->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Each keystroke reaches the model, so the row's percentage and the
    // counts follow the typing.
    connect(editor, &QLineEdit::textEdited, this,
            [this, editor] { Q_EMIT const_cast<MarkCellDelegate*>(this)->commitData(editor); });
    return editor;
}

void MarkCellDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const {
    // The same rectangle as in paint(), so the editor lies exactly over the drawn box and the note
    // under it stays visible while typing.
    editor->setGeometry(boxOf(option.rect));
}

bool MarkCellDelegate::eventFilter(QObject* watched, QEvent* event) {
    auto* editor = qobject_cast<QLineEdit*>(watched);
    if (editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down ||
            key == Qt::Key_Up) {
            // The commit comes before the move, so the text is in the model before another cell
            // becomes current. Returning true keeps the line edit and the base delegate from
            // acting on the key as well.
            Q_EMIT commitData(editor);
            Q_EMIT moveRequested(key != Qt::Key_Up);
            return true;
        }
    }
    return RecordTableDelegate::eventFilter(watched, event);
}

MarkSheetView::MarkSheetView(MarkSheetModel* model, QWidget* parent)
    : QTableView(parent)
    , m_model(model) {
    setUpRecordTable(this, model, u"markSheet"_s, u"Mark sheet"_s);
    auto* delegate = new MarkCellDelegate(this);
    setItemDelegate(delegate);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::NoSelection);
    // CurrentChanged opens the editor as soon as a cell becomes current; the other triggers open
    // it again on a cell whose editor was closed.
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked);
    verticalHeader()->setDefaultSectionSize(50);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(delegate, &MarkCellDelegate::moveRequested, this, &MarkSheetView::moveCell);
}

int MarkSheetView::currentCell() const {
    const QModelIndex current = currentIndex();
    const int entry = current.isValid() ? m_model->entryColumnAt(current.column()) : -1;
    if (entry < 0)
        return -1;
    // With 3 entry columns, row 2 and entry column 1 give 2 * 3 + 1 = 7.
    return current.row() * int(m_model->entryColumns().size()) + entry;
}

void MarkSheetView::focusCell(int cell) {
    const int columns = int(m_model->entryColumns().size());
    // The test for no columns also protects the division and the remainder below. A number outside
    // the sheet leaves the focus where it is.
    if (columns == 0 || cell < 0 || cell >= m_model->rowCount() * columns)
        return;
    // The reverse of currentCell(): with 3 entry columns, cell 7 is row 2 and entry column 1,
    // which is model column 3 + 1 = 4.
    const QModelIndex target =
        m_model->index(cell / columns, m_model->firstEntryColumn() + cell % columns);
    setFocus();
    // The CurrentChanged trigger may already open the editor here, which is why the state is
    // checked before edit() is called.
    setCurrentIndex(target);
    // Typing goes straight into the cell the focus moved to.
    if (state() != QAbstractItemView::EditingState)
        edit(target);
}

void MarkSheetView::moveCell(bool down) {
    const int cell = currentCell();
    if (cell < 0)
        return;
    const int columns = int(m_model->entryColumns().size());
    focusCell(down ? cellBelow(cell, columns, m_model->rowCount() * columns)
                   : cellAbove(cell, columns));
}

} // namespace kitabora
