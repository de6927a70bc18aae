#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace kitabora {

struct Expense {
    QString id;
    QString schoolId;
    QString date;
    QString category;
    QString description;
    qint64 amount = 0;
    QString approvedBy; // "—" while not approved
    QString status; // "paid", "approved" or "pending-approval"

    friend bool operator==(const Expense&, const Expense&) = default;
};

struct Scholarship {
    QString id;
    QString schoolId;
    QString name;
    QString sponsor;
    QString studentName;
    QString className;
    QString type; // "scholarship", "bursary" or "discount"
    qint64 amount = 0; // per term
    int term = 0;
    QString status; // "active" or "ended"

    friend bool operator==(const Scholarship&, const Scholarship&) = default;
};

struct ExpenseStore {
    QList<Expense> expenses;
    QList<Scholarship> scholarships;
};

Expense expenseFromJson(const QJsonObject& o);
Scholarship scholarshipFromJson(const QJsonObject& o);
QJsonObject toJson(const Expense& r);
QJsonObject toJson(const Scholarship& r);

} // namespace kitabora
