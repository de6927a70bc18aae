#pragma once

#include <QList>
#include <QWidget>

class QBoxLayout;
class QLabel;

namespace kitabora {

class FlowLayout;

// The top of every page: the title (large) with the description under it on
// the left, the actions as a wrapping row on the right. On narrow windows the
// actions move below the title.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString& title, const QString& description,
               const QList<QWidget*>& actions = {}, QWidget* parent = nullptr);

    void addAction(QWidget* action);
    void setTitle(const QString& title);
    void setDescription(const QString& description);
    QString title() const;

    // Below this width the actions go under the title.
    static constexpr int kNarrowWidth = 760;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QBoxLayout* m_layout;
    QLabel* m_title;
    QLabel* m_description;
    QWidget* m_actions;
    FlowLayout* m_actionLayout;
};

} // namespace kitabora
