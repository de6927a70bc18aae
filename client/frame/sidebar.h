#pragma once

#include "core/access/roles.h"

#include <QFrame>
#include <QIcon>

class QVBoxLayout;
class QPushButton;

namespace kitabora {

// The page's icon in the sidebar; pages without one of their own get a house.
QIcon pageIcon(const QString& path);

// Brand block and one button per allowed page. The button of the current
// path (exactly) is highlighted. Used as the fixed sidebar and, on narrow
// windows, inside the side sheet.
class Sidebar : public QFrame {
    Q_OBJECT
public:
    explicit Sidebar(QWidget* parent = nullptr);

    void setPages(const QList<NavEntry>& pages);
    void setCurrentPath(const QString& path);
    QList<QPushButton*> pageButtons() const { return m_buttons; }

Q_SIGNALS:
    void pageChosen(const QString& path);

private:
    QVBoxLayout* m_list;
    QList<QPushButton*> m_buttons;
    QString m_current;
};

} // namespace kitabora
