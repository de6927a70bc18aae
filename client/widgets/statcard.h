#pragma once

#include <QFrame>
#include <QIcon>
#include <optional>

class QLabel;

namespace kitabora {

// A figure on a card: label (small, muted), value (large) and an optional
// sub-line on the left, the icon on the right in the primary colour unless
// another is given.
class StatCard : public QFrame {
    Q_OBJECT
public:
    StatCard(const QString& label, const QString& value, const QIcon& icon,
             std::optional<QColor> colour = std::nullopt, const QString& sub = {},
             QWidget* parent = nullptr);

    void setValue(const QString& value);
    void setSub(const QString& sub);
    // A warning colour while a figure needs attention; nothing for the usual one.
    void setIconColour(std::optional<QColor> colour);
    QString value() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintIcon();

    QLabel* m_label;
    QLabel* m_value;
    QLabel* m_sub;
    QLabel* m_icon;
    QIcon m_iconSource;
    std::optional<QColor> m_colour;
};

} // namespace kitabora
