#pragma once

#include "server/storage/sqldialect.h"

namespace kitabora {

class SqliteDialect final : public SqlDialect {
public:
    QString driverName() const override;
    QString columnType(ColumnType type) const override;
    void configure(QSqlDatabase& db, const DatabaseLocation& location) const override;
    QStringList sessionSetup(const DatabaseLocation& location) const override;
    QString seedLockStatement() const override;
    QString beginWriteStatement() const override;
    QString busyTimeoutStatement(int milliseconds) const override;
};

} // namespace kitabora
