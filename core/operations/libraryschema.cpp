/*
 * Describes the books and loans tables column by column and binds each to its list in the library
 * store. A describe overload is chosen by its Tag type, and the member pointer in a column says
 * where the value lives in the record. The two step functions name their list by its path through
 * Stores.
 */
#include "core/operations/library.h"

#include "core/store/bootstrapstep.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

using enum ValueType;

const RecordDescription<Book>& describe(Tag<Book>) {
    using R = Book;
    // copies and available are int members and so use Integer.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"isbn", "isbn", Text, &R::isbn},
        {"title", "title", Text, &R::title},
        {"author", "author", Text, &R::author},
        {"category", "category", Text, &R::category},
        {"shelf", "shelf", Text, &R::shelf},
        {"copies", "copies", Integer, &R::copies},
        {"available", "available", Integer, &R::available},
    };
    static constexpr RecordDescription<R> description{.table = "books"_L1, .columns = columns};
    return description;
}

const RecordDescription<Loan>& describe(Tag<Loan>) {
    using R = Loan;
    // Table name and JSON key part ways in two places: borrower_name is borrower, and fine_kes is
    // fine. returned_date is OptionalText because its member is a std::optional.
    static constexpr Column<R> columns[] = {
        {"id", "id", Text, &R::id},
        {"school_id", "schoolId", Text, &R::schoolId},
        {"book_title", "bookTitle", Text, &R::bookTitle},
        {"borrower_name", "borrower", Text, &R::borrower},
        {"borrower_type", "borrowerType", Text, &R::borrowerType},
        {"issued_date", "issuedDate", Text, &R::issuedDate},
        {"due_date", "dueDate", Text, &R::dueDate},
        {"status", "status", Text, &R::status},
        {"fine_kes", "fine", Money, &R::fine},
        {"returned_date", "returnedDate", OptionalText, &R::returnedDate},
    };
    static constexpr RecordDescription<R> description{.table = "loans"_L1, .columns = columns};
    return description;
}

BootstrapStep booksStep() {
    return tableStep<&Stores::library, &LibraryStore::books>();
}

BootstrapStep loansStep() {
    return tableStep<&Stores::library, &LibraryStore::loans>();
}

} // namespace kitabora
