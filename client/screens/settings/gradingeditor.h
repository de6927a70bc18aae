#pragma once

#include "client/widgets/card.h"

#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace kitabora {

struct AppContext;
struct GradeBand;
class Badge;

// Edits the current school's grading scale: a working copy of its bands
// that is checked and stored only on save. The system of the scale stays.
class GradingEditor : public Card {
    Q_OBJECT
public:
    explicit GradingEditor(AppContext& context, QWidget* parent = nullptr);

    // One row of the working copy, as typed.
    struct Row {
        QString grade;
        QString minScore;
        QString points;
        QString remark;
        // A band that came without points keeps none unless points are typed.
        bool pointsAbsent = false;
    };
    const QList<Row>& rows() const { return m_rows; }
    // The working copy read as bands: a cleared number counts as 0, other
    // text that is not a number as NaN, which validation refuses.
    QList<GradeBand> workingBands() const;

    void addBand();
    void removeBand(int row);
    // Validates and stores the working copy; false when refused.
    bool save();

private:
    // Working copy := the school's scale as stored, highest cut-off first.
    void reload();
    void rebuildTable();
    void applyPermission();
    bool canEdit() const;
    bool hasPoints() const;

    AppContext& m_context;
    QString m_schoolId;
    QString m_system;
    QList<Row> m_rows;
    bool m_dirty = false;
    Badge* m_systemBadge;
    QLabel* m_intro;
    QTableWidget* m_table;
    QPushButton* m_add;
    QPushButton* m_save;
};

} // namespace kitabora
