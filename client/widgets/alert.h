#pragma once

#include <QFrame>

class QLabel;
class QPushButton;

namespace kitabora {

// A destructive notice inside a page: an icon, a title, what went wrong in
// the user's words, an optional smaller line (rich text, for the technical
// hint) and an optional action button such as "Try again".
class Alert : public QFrame {
    Q_OBJECT
public:
    explicit Alert(QWidget* parent = nullptr);

    // Empty detail or action hides that part. `detailHtml` is rich text: the
    // caller escapes what it did not write itself.
    void setContent(const QString& title, const QString& text, const QString& detailHtml = {},
                    const QString& action = {});

    QString title() const;
    QString text() const;
    QString detailHtml() const;
    QPushButton* actionButton() const { return m_action; }

Q_SIGNALS:
    void actionTriggered();

private:
    QLabel* m_title;
    QLabel* m_text;
    QLabel* m_detail;
    QPushButton* m_action;
};

} // namespace kitabora
