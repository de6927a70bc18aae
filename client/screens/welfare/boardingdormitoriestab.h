#pragma once

#include "core/welfare/boardingregister.h"

#include <QList>
#include <QWidget>

class QGridLayout;

namespace kitabora {

class EmptyState;

// One card per dormitory: its gender and block, how full it is, who looks
// after it and how many of its boarders are out. A card opens its dormitory.
class BoardingDormitoriesTab : public QWidget {
    Q_OBJECT
public:
    explicit BoardingDormitoriesTab(QWidget* parent = nullptr);

    void setOccupancy(const QList<DormitoryOccupancy>& occupancy);
    const QList<DormitoryOccupancy>& occupancy() const { return m_occupancy; }

Q_SIGNALS:
    void dormitoryChosen(const QString& dormitoryId);

private:
    QList<DormitoryOccupancy> m_occupancy;
    QGridLayout* m_grid;
    QWidget* m_cards;
    EmptyState* m_empty;
};

// "Boys" or "Girls".
QString dormitoryGenderLabel(const Dormitory& dormitory);

} // namespace kitabora
