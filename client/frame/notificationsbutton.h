#pragma once

#include <QPointer>
#include <QToolButton>

class QFrame;
class QLabel;
class QFont;

namespace kitabora {

struct AppContext;

// The header's bell: a red count of the school's latest announcements and,
// on click, a panel listing them.
class NotificationsButton : public QToolButton {
    Q_OBJECT
public:
    explicit NotificationsButton(AppContext& context, QWidget* parent = nullptr);
    ~NotificationsButton() override;

    // The count shown on the badge; 0 when the badge is hidden.
    int count() const { return m_count; }
    QFrame* panel() const { return m_panel; }
    void openPanel();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void fillPanel();

    AppContext& m_context;
    QLabel* m_badge;
    QPointer<QFrame> m_panel;
    int m_count = 0;
};

// `text` cut to at most `lines` lines of `width` pixels, the cut marked "…".
QString clampLines(const QString& text, const QFont& font, int width, int lines);

} // namespace kitabora
