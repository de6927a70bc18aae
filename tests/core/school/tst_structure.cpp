/*
 * Checks the lookups over schools, streams, terms and settings against the demonstration stores.
 * Each test builds its own stores, so the ones that edit terms or streams cannot disturb the
 * others. The edge cases cover a school with no settings, terms with no current flag or several,
 * an empty term list and two streams sharing a name. A last test sends settings through JSON and
 * back.
 */
#include "core/store/stores.h"

#include <QTest>

using namespace kitabora;
using namespace Qt::StringLiterals;

class TestStructure : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void demonstration() {
        const Stores stores = Stores::demonstration();
        QCOMPARE(schools(stores).size(), 2);
        QStringList names;
        for (const Stream& s : streamsOf(stores, u"sch-nhh"_s))
            names << s.name;
        // The comparison covers order as well as content: the streams come from form 4 down to
        // form 1, North before South.
        QCOMPARE(names, (QStringList{u"4 North"_s, u"4 South"_s, u"3 North"_s, u"3 South"_s,
                                     u"2 North"_s, u"2 South"_s, u"1 North"_s, u"1 South"_s}));
        QCOMPARE(streamsOf(stores, u"sch-mpa"_s).first().name, u"Grade 4"_s);
        QCOMPARE(currentTermId(stores, u"sch-nhh"_s), std::optional<QString>(u"term-nhh-26-2"_s));
        QCOMPARE(termOptions(stores, u"sch-mpa"_s).at(2).label, u"Term 2, 2026"_s);
        QCOMPARE(schoolSettings(stores, u"sch-nhh"_s).expectedStartTime, u"07:15"_s);
        QCOMPARE(schoolSettings(stores, u"sch-mpa"_s).parentPortalEnabled, false);
    }

    void defaultSettingsForUnknownSchool() {
        const Stores stores = Stores::demonstration();
        // An unknown school gets the default settings rather than an error, so callers need no
        // check of their own.
        const SchoolSettings s = schoolSettings(stores, u"sch-nowhere"_s);
        QCOMPARE(s.parentPortalEnabled, false);
        QCOMPARE(s.boardingEnabled, false);
        QCOMPARE(s.expectedStartTime, u"08:00"_s);
        QCOMPARE(s.examClearance.thresholdKES, 10000.0);
        QCOMPARE(s.notifications.adminDigest, false);
        QCOMPARE(s.notifications.absenceSms, true);
    }

    void currentTermEdges() {
        Stores stores = Stores::demonstration();
        for (Term& t : stores.structure.terms)
            if (t.schoolId == u"sch-nhh")
                t.isCurrent = false;
        // Without a flagged term there is no current one, yet defaultTermId still picks a term for
        // the school.
        QCOMPARE(currentTermId(stores, u"sch-nhh"_s), std::nullopt);
        QCOMPARE(defaultTermId(stores, u"sch-nhh"_s), u"term-nhh-25-3"_s);

        // Two flags at once must still resolve to a single term.
        stores.structure.terms[0].isCurrent = true;
        stores.structure.terms[3].isCurrent = true;
        QCOMPARE(currentTermId(stores, u"sch-nhh"_s), std::optional<QString>(u"term-nhh-25-3"_s));

        stores.structure.terms.clear();
        QVERIFY(termOptions(stores, u"sch-nhh"_s).isEmpty());
        QCOMPARE(defaultTermId(stores, u"sch-nhh"_s), QString());
    }

    void sharedStreamNameResolvesToFirst() {
        Stores stores = Stores::demonstration();
        Stream twin = stores.structure.streams.first();
        // The copy keeps the name and school of the first stream but gets its own id and class.
        // Appended last, it must lose to the original.
        twin.id = u"str-nhh-twin"_s;
        twin.classId = u"cls-nhh-f1"_s;
        stores.structure.streams.append(twin);
        QCOMPARE(streamByName(stores, u"sch-nhh"_s, u"4 North"_s)->id, u"str-nhh-f4n"_s);
    }

    void settingsRoundTrip() {
        const Stores stores = Stores::demonstration();
        const SchoolSettings s = schoolSettings(stores, u"sch-nhh"_s);
        const SchoolSettings back = fromJson<SchoolSettings>(toJson(s));
        QCOMPARE(back.expectedStartTime, s.expectedStartTime);
        // 20000 differs from the default of 10000, and boarding from its default of false, so a
        // member lost on the way would show.
        QCOMPARE(back.examClearance.thresholdKES, 20000.0);
        QCOMPARE(back.boardingEnabled, true);
    }
};

QTEST_APPLESS_MAIN(TestStructure)
#include "tst_structure.moc"
