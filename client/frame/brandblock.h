#pragma once

#include <QWidget>

namespace kitabora {

// The product mark beside "Kitabora" and, under it, "School Management".
class BrandBlock : public QWidget {
    Q_OBJECT
public:
    explicit BrandBlock(int markSize, QWidget* parent = nullptr);
};

// The product mark drawn at `size` logical pixels for `widget`'s screen.
QPixmap productMark(int size, const QWidget* widget);

} // namespace kitabora
