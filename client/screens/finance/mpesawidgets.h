#pragma once

#include "client/widgets/badgevariant.h"

#include <QLabel>
#include <QString>

namespace kitabora {

class Badge;

// "Today", or the days and "d old": outlined up to 2 days, grey up to 7, red beyond.
QString ageText(int days);
BadgeVariant ageVariant(int days);
Badge* ageBadge(int days);

// "Exact" grey, "Likely" outlined, "Weak" red.
BadgeVariant confidenceVariant(const QString& confidence);
Badge* confidenceBadge(const QString& confidence);

// One line of text cut with "…" to the width it is given, the whole text in
// its tooltip: a name in a table cell that may be narrow.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_full;
};

} // namespace kitabora
