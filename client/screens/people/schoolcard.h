#pragma once

#include "client/widgets/card.h"

namespace kitabora {

struct School;

// One school of the "All Schools" tab. The whole card is the control that
// switches to the school, so it takes focus and answers Enter and Space too.
class SchoolCard : public Card {
    Q_OBJECT
public:
    SchoolCard(const School& school, bool current, QWidget* parent = nullptr);

    QString schoolId() const { return m_schoolId; }
    bool isCurrent() const { return m_current; }

Q_SIGNALS:
    void clicked(const QString& schoolId);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QString m_schoolId;
    bool m_current;
};

} // namespace kitabora
