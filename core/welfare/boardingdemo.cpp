/*
 * Gives one school a fixed set of dormitories and sign-outs, in two stages.
 * addDemonstrationBoarding clears that school's boarding lists, writes the dormitories and sets a
 * flag. The first boardingStore call after that adds the beds and sign-outs, worked out from the
 * stores as they then stand, although it takes a const Stores. Code that needs beds or sign-outs
 * must go through boardingStore, since the raw lists hold none of the demonstration rows until it
 * has run.
 */
#include "core/welfare/boardingregister.h"

#include "core/store/stores.h"

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

struct SignOutRow {
    const char16_t* id;
    const char16_t* studentId;
    const char16_t* outAt;
    const char16_t* expectedBackAt;
    const char16_t* returnedAt; // nullptr while out
    const char16_t* reason;
    const char16_t* authorisedBy;
};

// Two boarders are out (one of them overdue), one came back late.
constexpr SignOutRow kSignOuts[] = {
    {u"so-001", u"stu-004", u"2026-08-13 07:30", u"2026-08-13 17:00", nullptr,
     u"Dental appointment in Nyahururu.", u"stf-002"},
    {u"so-002", u"stu-009", u"2026-08-12 14:00", u"2026-08-15 17:00", nullptr,
     u"Family emergency; collected by his uncle.", u"stf-001"},
    {u"so-003", u"stu-005", u"2026-08-08 08:00", u"2026-08-08 17:00", u"2026-08-08 19:35",
     u"Music festival in Nakuru with the school choir.", u"stf-010"},
    {u"so-004", u"stu-001", u"2026-08-01 09:00", u"2026-08-02 18:00", u"2026-08-02 17:20",
     u"Weekend exeat.", u"stf-002"},
    {u"so-005", u"stu-008", u"2026-07-25 08:30", u"2026-07-25 16:00", u"2026-07-25 15:10",
     u"Review at the county referral hospital.", u"stf-006"},
    {u"so-006", u"stu-004", u"2026-07-18 10:00", u"2026-07-19 17:00", u"2026-07-19 16:45",
     u"Confirmation service at her home church.", u"stf-002"},
};

QString text(const char16_t* t) {
    return QString::fromUtf16(t);
}

} // namespace

// List order matters: initialBedAllocations is documented to take the first dormitory of a
// boarder's gender with a free bed, so dorm-001 is tried before dorm-002. Each gender has 2 x 24 =
// 48 beds.
QList<Dormitory> demonstrationDormitories() {
    const QString nhh = u"sch-nhh"_s;
    return {
        {u"dorm-001"_s, nhh, u"Kilimanjaro"_s, u"M"_s, 24, u"stf-007"_s, u"A"_s},
        {u"dorm-002"_s, nhh, u"Elgon"_s, u"M"_s, 24, u"stf-011"_s, u"A"_s},
        {u"dorm-003"_s, nhh, u"Aberdare"_s, u"F"_s, 24, u"stf-006"_s, u"B"_s},
        {u"dorm-004"_s, nhh, u"Menengai"_s, u"F"_s, 24, u"stf-008"_s, u"B"_s},
    };
}

void addDemonstrationBoarding(Stores& stores) {
    const QString nhh = u"sch-nhh"_s;
    BoardingStore& b = stores.boarding;
    const auto ofNhh = [&](const auto& r) { return r.schoolId == nhh; };
    b.dormitories.removeIf(ofNhh);
    b.allocations.removeIf(ofNhh);
    b.signOuts.removeIf(ofNhh);
    b.dormitories += demonstrationDormitories();
    b.demonstrationEnabled = true;
    // Cleared so that a repeated call leads to one fresh build; the school's lists were emptied
    // above, so no row appears twice.
    b.demonstrationBuilt = false;
}

const BoardingStore& boardingStore(const Stores& stores) {
    const BoardingStore& b = stores.boarding;
    // Allocations brought by a load stop the whole build, the demonstration sign-outs included.
    if (!b.demonstrationEnabled || b.demonstrationBuilt || b.allocationsLoaded)
        return b;
    // Marked first: the allocation below reads through here again.
    b.demonstrationBuilt = true;
    const QString nhh = u"sch-nhh"_s;
    // Beds first: a sign-out names the dormitory of the boarder's bed.
    b.allocations += initialBedAllocations(stores, nhh);

    // Newest first; the rows are ordered rather than the records.
    std::vector<const SignOutRow*> rows;
    for (const SignOutRow& row : kSignOuts)
        rows.push_back(&row);
    // Text order equals time order because outAt is written year first with fixed widths:
    // 2026-08-13 07:30 sorts ahead of 2026-08-12 14:00.
    std::stable_sort(rows.begin(), rows.end(), [](const SignOutRow* a, const SignOutRow* c) {
        return QStringView(a->outAt) > QStringView(c->outAt);
    });
    for (const SignOutRow* row : rows) {
        SignOutRecord r;
        r.id = text(row->id);
        r.schoolId = nhh;
        r.studentId = text(row->studentId);
        r.outAt = text(row->outAt);
        r.expectedBackAt = text(row->expectedBackAt);
        // A null pointer leaves the field at its default, which marks a boarder who is still out.
        if (row->returnedAt)
            r.returnedAt = text(row->returnedAt);
        r.reason = text(row->reason);
        r.authorisedBy = text(row->authorisedBy);
        b.signOuts.append(completeSignOut(stores, std::move(r)));
    }
    return b;
}

} // namespace kitabora
