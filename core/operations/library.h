/*
 * Defines books and loans as value records, the store that lists them, and the functions that
 * describe their tables and build their bootstrap steps.
 */
#pragma once

#include "core/store/recorddescription.h"

#include <QList>
#include <QString>
#include <optional>

namespace kitabora {

struct BootstrapStep;

struct Book {
    QString id;
    QString schoolId;
    QString isbn;
    QString title;
    QString author;
    QString category;
    QString shelf;
    int copies = 0;
    int available = 0; // copies on the shelf now

    friend bool operator==(const Book&, const Book&) = default;
};

// A loan names its book by title and its borrower by name, and holds no id of either.
struct Loan {
    QString id;
    QString schoolId;
    QString bookTitle;
    QString borrower;
    QString borrowerType; // "student" or "staff"
    QString issuedDate;
    QString dueDate;
    std::optional<QString> returnedDate;
    QString status;  // "out", "returned" or "overdue"
    double fine = 0; // shillings; 0 when none

    // An unset returnedDate equals only another unset one, not an empty text.
    friend bool operator==(const Loan&, const Loan&) = default;
};

struct LibraryStore {
    QList<Book> books;
    QList<Loan> loans;
};

const RecordDescription<Book>& describe(Tag<Book>);
const RecordDescription<Loan>& describe(Tag<Loan>);

// Bootstrap step 23.
BootstrapStep booksStep();
BootstrapStep loansStep();

} // namespace kitabora
