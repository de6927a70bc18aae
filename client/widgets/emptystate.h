#pragma once

#include <QIcon>
#include <QWidget>

class QLabel;

namespace kitabora {

// Centred: the icon in a muted circle, the title, the description (small,
// muted, narrow column) and an optional action below.
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QIcon& icon, const QString& title, const QString& description,
               QWidget* action = nullptr, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& description);
    QString title() const;
    QString description() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintIcon();

    QIcon m_iconSource;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_description;
};

} // namespace kitabora
