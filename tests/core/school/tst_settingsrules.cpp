// The checks a school's preferences and profile pass before they are
// stored, shared by the Settings screen and the school service.

#include "core/school/settingsrules.h"
#include "core/store/stores.h"

#include <QTest>
#include <limits>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

// Baseline profile that passes the checks, so a refused row in profile_data owes the refusal to
// the field it overwrites. The id has to belong to a school in the demonstration stores, because
// profileIsStoredTrimmed saves this profile there.
School validProfile() {
    School s;
    s.id = u"sch-nhh"_s;
    s.name = u"Nyandarua Hills High School"_s;
    s.code = u"NHH"_s;
    s.motto = u"Strive to excel"_s;
    s.county = u"Nyandarua"_s;
    s.address = u"P.O. Box 214-20300, Ol Kalou"_s;
    s.phone = u"+254 712 480 210"_s;
    s.email = u"office@nyandaruahills.ac.ke"_s;
    return s;
}

} // namespace

class TestSettingsRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startTime_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("07:15") << u"07:15"_s << true;
        QTest::newRow("00:00") << u"00:00"_s << true;
        QTest::newRow("23:59") << u"23:59"_s << true;
        QTest::newRow("one hour digit") << u"7:15"_s << false;
        QTest::newRow("24:00") << u"24:00"_s << false;
        QTest::newRow("minutes 60") << u"07:60"_s << false;
        QTest::newRow("dot") << u"07.15"_s << false;
        QTest::newRow("seconds") << u"07:15:00"_s << false;
        QTest::newRow("empty") << QString() << false;
        // Five characters long like 07:15, so a length check alone would let it through; the
        // leading space has to fail as an hour digit.
        QTest::newRow("spaces") << u" 7:15"_s << false;
        // QChar::isDigit accepts these Arabic-Indic digits, so the rule must ask for ASCII digits
        // to refuse them.
        QTest::newRow("non-ASCII digits") << u"٠٧:١٥"_s << false;
    }
    void startTime() {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QCOMPARE(isTwentyFourHourTime(text), accepted);
    }

    void threshold_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("2500.5") << 2500.5 << true;
        QTest::newRow("1") << 1.0 << true;
        QTest::newRow("zero (an empty field)") << 0.0 << false;
        QTest::newRow("negative") << -5.0 << false;
        // NaN compares false with everything, so a rule that looks for amounts below or above a
        // limit would miss it.
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
        // A finite amount can still be refused: the upper limit lies somewhere between 2500.5 and
        // 1e12.
        QTest::newRow("absurd") << 1e12 << false;
    }
    void threshold() {
        QFETCH(double, amount);
        QFETCH(bool, accepted);
        QCOMPARE(isValidClearanceThreshold(amount), accepted);
    }

    void profile_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("accepted");
        // An empty field name matches none of the tests in profile(), so the baseline goes through
        // unchanged.
        QTest::newRow("as given") << QString() << QString() << true;
        QTest::newRow("no phone or e-mail") << u"phone+email"_s << QString() << true;
        QTest::newRow("local phone") << u"phone"_s << u"0712 480 210"_s << true;
        QTest::newRow("blank name") << u"name"_s << u"   "_s << false;
        QTest::newRow("name too long") << u"name"_s << QString(121, u'x') << false;
        QTest::newRow("code with a space") << u"code"_s << u"N H"_s << false;
        QTest::newRow("empty code") << u"code"_s << QString() << false;
        QTest::newRow("phone with letters") << u"phone"_s << u"call the office"_s << false;
        QTest::newRow("phone too short") << u"phone"_s << u"0712"_s << false;
        QTest::newRow("e-mail without @") << u"email"_s << u"office.ac.ke"_s << false;
        QTest::newRow("e-mail without domain") << u"email"_s << u"office@school"_s << false;
        QTest::newRow("address too long") << u"address"_s << QString(301, u'a') << false;
    }
    void profile() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, accepted);
        School p = validProfile();
        // The field column is searched, not compared, and the tests are independent, so
        // "phone+email" overwrites both members in one row.
        if (field.contains(u"name"))
            p.name = value;
        if (field.contains(u"code"))
            p.code = value;
        if (field.contains(u"phone"))
            p.phone = value;
        if (field.contains(u"email"))
            p.email = value;
        if (field.contains(u"address"))
            p.address = value;
        // The rule answers with a problem text; an empty text means the profile is accepted.
        QCOMPARE(schoolProfileProblem(p).isEmpty(), accepted);
    }

    // Only the profile's fields change, trimmed; id and type stay.
    void profileIsStoredTrimmed() {
        Stores stores = Stores::demonstration();
        School p = validProfile();
        p.name = u"  Ol Kalou Hills School "_s;
        // Differs from the stored type on purpose: the check below still expects "secondary",
        // which proves the type was not taken from the profile.
        p.type = u"primary"_s;
        QVERIFY(setSchoolProfile(stores, p));
        const School stored = *schoolById(stores, u"sch-nhh"_s);
        QCOMPARE(stored.name, u"Ol Kalou Hills School"_s);
        QCOMPARE(stored.type, u"secondary"_s);
        // An id that matches no school makes the call return false instead of adding a school.
        p.id = u"sch-none"_s;
        QVERIFY(!setSchoolProfile(stores, p));
    }
};

QTEST_GUILESS_MAIN(TestSettingsRules)
#include "tst_settingsrules.moc"
