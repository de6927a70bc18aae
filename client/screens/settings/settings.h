#pragma once

#include <QWidget>

class QTabWidget;

namespace kitabora {

struct AppContext;
class GradingEditor;
class PageHeader;
class PreferencesTab;
class RolesTab;
class SchoolProfileTab;
class UsersTab;

// The school's profile, grading scale, user accounts, what each role may
// open, and the preferences that switch features on and off.
class Settings : public QWidget {
    Q_OBJECT
public:
    explicit Settings(AppContext& context, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    SchoolProfileTab* profileTab() const { return m_profile; }
    GradingEditor* gradingEditor() const { return m_grading; }
    UsersTab* usersTab() const { return m_users; }
    RolesTab* rolesTab() const { return m_roles; }
    PreferencesTab* preferencesTab() const { return m_preferences; }

private:
    AppContext& m_context;
    PageHeader* m_header = nullptr;
    QTabWidget* m_tabs = nullptr;
    SchoolProfileTab* m_profile = nullptr;
    GradingEditor* m_grading = nullptr;
    UsersTab* m_users = nullptr;
    RolesTab* m_roles = nullptr;
    PreferencesTab* m_preferences = nullptr;
};

} // namespace kitabora
