#pragma once

#include "core/access/users.h"

#include <QPointer>
#include <QWidget>

class QGridLayout;
class QLabel;
class QFrame;
class QPushButton;
class QVBoxLayout;

namespace kitabora {

struct Stores;
class UserContext;

// The sign-in list: one card per school with its accounts. Choosing one
// signs in as that user; the gate takes over once the sign-in succeeds.
class SignInPicker : public QWidget {
    Q_OBJECT
public:
    SignInPicker(Stores& stores, UserContext& user, QWidget* parent = nullptr);

    // Re-reads schools, users, settings and the last sign-in error.
    void rebuild();
    QString pendingUserId() const { return m_pending; }
    // The account buttons in display order (for the gate's tests and focus).
    QList<QPushButton*> userButtons() const;

    // A parent is listed only while their school has the parent portal on.
    static bool listsUser(const Stores& stores, const AppUser& user);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void choose(const QString& userId);
    void updateAlert();
    void layOutCards();
    QWidget* userButton(const AppUser& user, QWidget* parent);
    QFrame* buildAlert();

    Stores& m_stores;
    UserContext& m_user;
    QFrame* m_alert;
    QLabel* m_alertText;
    QWidget* m_cardsHost;
    QGridLayout* m_cards;
    QList<QWidget*> m_cardWidgets;
    QString m_pending;
    int m_columns = 0;
};

// The alert's text as rich text: the message (escaped), then the hint with
// the developer command in a code font.
QString signInAlertHtml(const QString& message);

} // namespace kitabora
