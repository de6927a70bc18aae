#pragma once

#include <QString>
#include <optional>

class QSettings;

namespace kitabora {

// The persisted acting user id, one value under "kitabora.actingUser" in the
// settings the shell hands over (tests pass their own file). Storage is
// best effort: a failed read counts as absent, failed writes are ignored.
class ActingUserStore {
public:
    explicit ActingUserStore(QSettings& settings);

    std::optional<QString> read() const;
    void write(const QString& userId);
    void remove();

    static QString key();

private:
    QSettings& m_settings;
};

} // namespace kitabora
