/*
 * Supplies the fixed sample data of the register: sixteen students in two schools, and three
 * transfers in or out of those schools. Both lists are built afresh from literals on each call,
 * and nothing here touches the stores. Records refer to each other by plain text: a student names
 * its school by id and its stream by name, and a transfer repeats both the id and the name of its
 * student. These texts have to be kept in step by hand, since no code here compares them.
 */
#include "core/people/students.h"

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Lets a row leave out the email, which then becomes nullopt and so stays distinct from an empty
// address. The other three texts must be given.
Guardian guardian(const QString& name, const QString& relationship, const QString& phone,
                  std::optional<QString> email = std::nullopt)
{
    // The braces fill Guardian in member order. The first three members are all QString, so
    // swapping two of them would still compile and put a phone number where a relationship
    // belongs.
    return {name, relationship, phone, std::move(email)};
}

} // namespace

// The hand-written part of the demonstration register. Parent accounts in the
// user directory point at stu-001, stu-007 and stu-012, so their first guardian
// carries the parent's name and phone.
QList<Student> demonstrationStudents()
{
    // Rows stu-001 to stu-011 belong to this school and the rest to the next. The synthesiser
    // looks up the same two ids when it fills streams, so a changed id has to be changed there as
    // well.
    const QString nhh = u"sch-nhh"_s;
    // Rows of this school use one text for both class and stream, such as Grade 6, and leave
    // residence at nullopt. Rows of the other school always give boarder or day.
    const QString mpa = u"sch-mpa"_s;
    // Rows are positional and follow the member order of Student, from id to feeBalance; most
    // members are QString, so two swapped texts still compile. The inner medical braces hold blood
    // group, conditions and notes, so nullopt, an empty list and nullopt mean nothing is recorded.
    // Only active rows count when streams are filled: 4 North has three rows, but stu-003 is
    // suspended, so two count towards its target of ten. The admission numbers end below 100, as
    // in 014, while synthetic ones start at 100, which keeps the two ranges apart.
    return {
        {u"stu-001"_s, nhh, u"NHH/2023/014"_s, u"Kevin Kamau Ndegwa"_s, u"M"_s, u"Form 4"_s, u"4 North"_s,
         u"2008-03-14"_s, u"2023-01-09"_s, u"active"_s, u"Nyandarua"_s,
         {guardian(u"Paul Otieno Ndegwa"_s, u"Father"_s, u"+254 722 318 904"_s, u"paul.ndegwa@gmail.com"_s),
          guardian(u"Lilian Ndegwa"_s, u"Mother"_s, u"+254 733 410 227"_s)},
         {u"O+"_s, {}, std::nullopt}, u"boarder"_s, 12500},
        {u"stu-002"_s, nhh, u"NHH/2023/027"_s, u"Cynthia Wanjiku Mwangi"_s, u"F"_s, u"Form 4"_s, u"4 North"_s,
         u"2008-07-02"_s, u"2023-01-09"_s, u"active"_s, u"Nakuru"_s,
         {guardian(u"Stephen Mwangi"_s, u"Father"_s, u"+254 711 562 390"_s)},
         {u"A+"_s, {u"Asthma"_s}, u"Carries a reliever inhaler; excused from cross-country runs."_s},
         u"day"_s, 0},
        {u"stu-003"_s, nhh, u"NHH/2023/033"_s, u"Dennis Kiprotich Langat"_s, u"M"_s, u"Form 4"_s, u"4 North"_s,
         u"2007-11-21"_s, u"2023-01-09"_s, u"suspended"_s, u"Kericho"_s,
         {guardian(u"Esther Langat"_s, u"Mother"_s, u"+254 720 884 613"_s)},
         {std::nullopt, {}, std::nullopt}, u"boarder"_s, 42000},
        {u"stu-004"_s, nhh, u"NHH/2023/041"_s, u"Sharon Chepkoech Kirui"_s, u"F"_s, u"Form 4"_s, u"4 South"_s,
         u"2008-01-30"_s, u"2023-01-09"_s, u"active"_s, u"Bomet"_s,
         {guardian(u"Wilson Kirui"_s, u"Father"_s, u"+254 725 190 446"_s),
          guardian(u"Nancy Kirui"_s, u"Mother"_s, u"+254 729 631 005"_s)},
         {u"B+"_s, {}, std::nullopt}, u"boarder"_s, 8400},
        {u"stu-005"_s, nhh, u"NHH/2024/008"_s, u"Collins Odhiambo Okoth"_s, u"M"_s, u"Form 3"_s, u"3 North"_s,
         u"2009-05-17"_s, u"2024-01-08"_s, u"active"_s, u"Kisumu"_s,
         {guardian(u"Pamela Okoth"_s, u"Mother"_s, u"+254 701 337 582"_s, u"pamela.okoth@yahoo.com"_s)},
         {std::nullopt, {u"Peanut allergy"_s}, u"Adrenaline auto-injector kept at the sanatorium."_s},
         u"boarder"_s, 0},
        {u"stu-006"_s, nhh, u"NHH/2026/004"_s, u"Mercy Nyokabi Gitau"_s, u"F"_s, u"Form 3"_s, u"3 South"_s,
         u"2009-09-03"_s, u"2026-01-12"_s, u"active"_s, u"Kiambu"_s,
         {guardian(u"Jane Gitau"_s, u"Mother"_s, u"+254 722 905 118"_s)},
         {std::nullopt, {}, std::nullopt}, u"day"_s, 23750},
        {u"stu-007"_s, nhh, u"NHH/2025/019"_s, u"Ian Mwaura Kahiga"_s, u"M"_s, u"Form 2"_s, u"2 North"_s,
         u"2010-02-11"_s, u"2025-01-06"_s, u"active"_s, u"Nyandarua"_s,
         {guardian(u"Susan Wanjiru"_s, u"Mother"_s, u"+254 712 604 381"_s, u"susan.wanjiru@gmail.com"_s)},
         {std::nullopt, {}, u"Wears spectacles for reading."_s}, u"day"_s, 4600},
        {u"stu-008"_s, nhh, u"NHH/2025/031"_s, u"Tabitha Achieng Oduor"_s, u"F"_s, u"Form 2"_s, u"2 South"_s,
         u"2010-06-25"_s, u"2025-01-06"_s, u"active"_s, u"Siaya"_s,
         {guardian(u"George Oduor"_s, u"Father"_s, u"+254 728 446 019"_s)},
         {u"O-"_s, {}, std::nullopt}, u"boarder"_s, 0},
        {u"stu-009"_s, nhh, u"NHH/2026/017"_s, u"Kelvin Kipruto Sang"_s, u"M"_s, u"Form 1"_s, u"1 North"_s,
         u"2011-04-08"_s, u"2026-01-12"_s, u"active"_s, u"Uasin Gishu"_s,
         {guardian(u"Ruth Sang"_s, u"Mother"_s, u"+254 790 215 664"_s)},
         {std::nullopt, {u"Epilepsy"_s}, u"On daily medication; the matron holds the prescription."_s},
         u"boarder"_s, 15000},
        {u"stu-010"_s, nhh, u"NHH/2024/022"_s, u"Moses Njuguna Karanja"_s, u"M"_s, u"Form 3"_s, u"3 South"_s,
         u"2009-12-19"_s, u"2024-01-08"_s, u"transferred"_s, u"Nyandarua"_s,
         {guardian(u"Simon Karanja"_s, u"Father"_s, u"+254 723 778 102"_s)},
         {std::nullopt, {}, std::nullopt}, u"day"_s, 0},
        {u"stu-011"_s, nhh, u"NHH/2021/045"_s, u"Diana Wairimu Kimani"_s, u"F"_s, u"Form 4"_s, u"4 South"_s,
         u"2005-08-14"_s, u"2021-01-11"_s, u"alumni"_s, u"Nyandarua"_s,
         {guardian(u"Patrick Kimani"_s, u"Father"_s, u"+254 722 551 870"_s)},
         {u"A-"_s, {}, std::nullopt}, u"boarder"_s, 0},
        {u"stu-012"_s, mpa, u"MPA/2021/006"_s, u"Amina Hassan Omar"_s, u"F"_s, u"Grade 6"_s, u"Grade 6"_s,
         u"2014-03-22"_s, u"2021-01-11"_s, u"active"_s, u"Kiambu"_s,
         {guardian(u"Hassan Omar"_s, u"Father"_s, u"+254 717 902 336"_s, u"hassan.omar@gmail.com"_s),
          guardian(u"Fatuma Hassan"_s, u"Mother"_s, u"+254 718 440 291"_s)},
         {std::nullopt, {}, std::nullopt}, std::nullopt, 3500},
        {u"stu-013"_s, mpa, u"MPA/2020/011"_s, u"Baraka Njoroge Mburu"_s, u"M"_s, u"Grade 7"_s, u"Grade 7"_s,
         u"2013-10-05"_s, u"2020-01-13"_s, u"active"_s, u"Kiambu"_s,
         {guardian(u"Alice Mburu"_s, u"Mother"_s, u"+254 726 318 047"_s)},
         {u"AB+"_s, {}, std::nullopt}, std::nullopt, 0},
        {u"stu-014"_s, mpa, u"MPA/2022/004"_s, u"Zawadi Atieno Ochieng"_s, u"F"_s, u"Grade 5"_s, u"Grade 5"_s,
         u"2015-01-19"_s, u"2022-01-10"_s, u"active"_s, u"Nairobi"_s,
         {guardian(u"Jacob Ochieng"_s, u"Father"_s, u"+254 707 129 853"_s)},
         {std::nullopt, {u"Asthma"_s}, std::nullopt}, std::nullopt, 7800},
        {u"stu-015"_s, mpa, u"MPA/2026/002"_s, u"Ethan Kariuki Mwangi"_s, u"M"_s, u"Grade 8"_s, u"Grade 8"_s,
         u"2012-06-30"_s, u"2026-01-07"_s, u"active"_s, u"Kiambu"_s,
         {guardian(u"Nancy Mwangi"_s, u"Mother"_s, u"+254 722 640 915"_s)},
         {std::nullopt, {}, std::nullopt}, std::nullopt, 0},
        {u"stu-016"_s, mpa, u"MPA/2023/009"_s, u"Neema Wambui Kinyua"_s, u"F"_s, u"Grade 4"_s, u"Grade 4"_s,
         u"2016-04-12"_s, u"2023-01-09"_s, u"active"_s, u"Murang\u2019a"_s,
         {guardian(u"Edward Kinyua"_s, u"Father"_s, u"+254 733 205 778"_s)},
         {std::nullopt, {}, u"Short-sighted; seated near the board."_s}, std::nullopt, 1200},
    };
}

// Each transfer has a matching student in the list above. The student who left, stu-010, stays in
// the register with status transferred, and the two who came in, stu-006 and stu-015, have an
// admission date equal to the date of their transfer.
QList<TransferRecord> demonstrationTransfers()
{
    // Also positional: the second text is the school that holds the record, and the seventh is the
    // name of the other school, whichever way the student moved.
    return {
        {u"trf-001"_s, u"sch-nhh"_s, u"stu-010"_s, u"Moses Njuguna Karanja"_s, u"2026-05-15"_s, u"out"_s,
         u"Laikipia Heights Secondary School"_s, u"Family relocated to Nanyuki."_s},
        {u"trf-002"_s, u"sch-nhh"_s, u"stu-006"_s, u"Mercy Nyokabi Gitau"_s, u"2026-01-12"_s, u"in"_s,
         u"Kinangop Hills Girls Secondary School"_s, u"Moved closer to home as a day scholar."_s},
        {u"trf-003"_s, u"sch-mpa"_s, u"stu-015"_s, u"Ethan Kariuki Mwangi"_s, u"2026-01-07"_s, u"in"_s,
         u"Ruiru Springs Primary School"_s, u"Parents moved to Kiambu town."_s},
    };
}

} // namespace kitabora
