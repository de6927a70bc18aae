#pragma once

#include "client/widgets/badgevariant.h"

#include <QLabel>

namespace kitabora {

// A small pill holding a status word. A plain label: its text is what
// assistive technology reads.
class Badge : public QLabel {
    Q_OBJECT
public:
    explicit Badge(const QString& text, BadgeVariant variant = BadgeVariant::Neutral,
                   QWidget* parent = nullptr);

    void setVariant(BadgeVariant variant);
    BadgeVariant variant() const { return m_variant; }

private:
    BadgeVariant m_variant;
};

} // namespace kitabora
