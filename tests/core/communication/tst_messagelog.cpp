/*
 * Checks the message log: how a preview is shortened, how an audience key becomes a label and a
 * head count, and how composed messages and SMS sends become log entries. The tests build a fresh
 * demonstration store, add the small test school and compare exact values, so a change to the
 * fixture's students or to the demonstration data shifts the expected counts. Composing passes
 * through the other two parts, since its entry holds both the audience summary and the shortened
 * body.
 */
#include "core/communication/messagelog.h"
#include "core/store/stores.h"
#include "smsfixture.h"

#include <QSet>
#include <QTest>

using namespace kitabora;
using namespace kitabora::testing;
using namespace Qt::StringLiterals;

namespace {

// Cycles through a to z, so a cut at the wrong place shows up as different text and not only as a
// different length.
QString letters(int n) {
    QString out;
    for (int i = 0; i < n; ++i)
        out.append(QChar(u'a' + i % 26));
    return out;
}

// Two staff records against three users: had the staff audience counted users, it would give 3
// where the table expects 2.
void addStaffAndUsers(Stores& stores) {
    for (int i = 1; i <= 2; ++i) {
        StaffMember m;
        m.id = u"stf-t-"_s + QString::number(i);
        m.schoolId = kSchool;
        m.name = u"Teacher "_s + QString::number(i);
        stores.staff.members.append(m);
    }
    for (int i = 1; i <= 3; ++i) {
        AppUser u;
        u.id = u"usr-t-"_s + QString::number(i);
        u.schoolId = kSchool;
        u.role = u"parent"_s;
        stores.users.users.append(u);
    }
}

} // namespace

class TestMessageLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void preview_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview");

        // Up to 64 units a text stays whole. From 65 on, 61 units are kept and one ellipsis is
        // added, which makes 62.
        QTest::newRow("short") << u"Hello"_s << u"Hello"_s;
        QTest::newRow("64 characters whole") << letters(64) << letters(64);
        QTest::newRow("65 characters cut to 61 and an ellipsis")
            << letters(65) << letters(61) + u'…';
        // An emoji at units 60 and 61 would be split by a cut after 61 units.
        QTest::newRow("a surrogate pair is never split")
            << letters(60) + u"😀"_s + letters(10) << letters(60) + u'…';
        // The 59 letters and the two units of the emoji make exactly 61, so the cut falls after
        // the pair and nothing more is dropped.
        QTest::newRow("a pair ending at the cut stays")
            << letters(59) + u"😀"_s + letters(10) << letters(59) + u"😀…"_s;
    }

    void preview() {
        QFETCH(QString, text);
        QFETCH(QString, preview);
        QCOMPARE(previewOf(text), preview);
    }

    // Counts are students, not guardians: stu-t-1 has two guardians and stu-t-4 one, yet the
    // balances row expects 2 and not 3.
    void audiences_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("count");

        QTest::newRow("active students") << u"all-parents"_s << u"All parents"_s << 3;
        QTest::newRow("staff records, not users") << u"all-staff"_s << u"All staff"_s << 2;
        // stu-t-3 owes 3,000 but has left; stu-t-4's 9,999 counts.
        QTest::newRow("active students with a running balance")
            << u"balances"_s << u"Parents with fee balances"_s << 2;
        QTest::newRow("a class") << u"class:Form 1"_s << u"Form 1 parents"_s << 2;
        // A class without students still gets a label and a zero count; it is not treated as an
        // unknown key.
        QTest::newRow("a class with nobody") << u"class:Form 9"_s << u"Form 9 parents"_s << 0;
    }

    void audiences() {
        QFETCH(QString, key);
        QFETCH(QString, label);
        QFETCH(int, count);
        Stores stores = Stores::demonstration();
        prepare(stores);
        addStaffAndUsers(stores);
        QCOMPARE(audienceFor(stores, kSchool, key), (AudienceSummary{label, count}));
    }

    void compose() {
        Stores stores = Stores::demonstration();
        prepare(stores);
        // Trimming comes before the cut: the 70 letters left are over the limit of 64, so the
        // preview is the first 61 and an ellipsis. Cutting first would spend three of those units
        // on the leading spaces.
        const QString body = u"   "_s + letters(70) + u"  \n"_s;
        const std::optional<MessageLogEntry> first =
            composeMessage(stores, kSchool, u"WhatsApp"_s, u"class:Form 1"_s, body, u"Office"_s);
        QCOMPARE(first, (MessageLogEntry{u"msg-new-101"_s, kSchool, u"WhatsApp"_s,
                                         u"Form 1 parents"_s, 2, letters(61) + u'…', u"sent"_s,
                                         u"Office"_s, u"2026-08-13 10:15"_s}));
        const std::optional<MessageLogEntry> second =
            composeMessage(stores, kSchool, u"Email"_s, u"all-parents"_s, u" Hi "_s, u"Office"_s);
        QCOMPARE(second->id, u"msg-new-102"_s);
        QCOMPARE(second->preview, u"Hi"_s);
        // Newest first, ahead of what was loaded.
        const QList<MessageLogEntry> log = messageLogFor(stores, kSchool);
        // The eight demonstration entries belong to other schools, so only the two composed here
        // pass the school filter.
        QCOMPARE(log.size(), 2);
        QCOMPARE(log.at(0), *second);
        // Read from the unfiltered list, to show that the older entry sits directly behind the
        // newer one and before the demonstration entries.
        QCOMPARE(stores.announcements.messageLog.at(1), *first);
    }

    void composeRefuses_data() {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("audience");
        QTest::addColumn<QString>("body");

        QTest::newRow("empty body") << u"Email"_s << u"all-parents"_s << QString();
        QTest::newRow("blank body") << u"Email"_s << u"all-parents"_s << u" \t\n "_s;
        QTest::newRow("unknown audience") << u"Email"_s << u"everyone"_s << u"Hi"_s;
        QTest::newRow("unknown channel") << u"Fax"_s << u"all-parents"_s << u"Hi"_s;
    }

    void composeRefuses() {
        QFETCH(QString, channel);
        QFETCH(QString, audience);
        QFETCH(QString, body);
        Stores stores = Stores::demonstration();
        prepare(stores);
        // A copy by value, so it keeps the log as it was even if the call below were to change the
        // store.
        const QList<MessageLogEntry> before = stores.announcements.messageLog;
        QCOMPARE(composeMessage(stores, kSchool, channel, audience, body, u"Office"_s),
                 std::nullopt);
        QCOMPARE(stores.announcements.messageLog, before);
        // A refused message must not use up a number either.
        QCOMPARE(nextMessageNumber(stores), qint64(101));
    }

    void smsLogLineIsCutNotTrimmed() {
        Stores stores = Stores::demonstration();
        prepare(stores);
        // The caller supplies the label, the count and the rendered text, and leading spaces
        // survive, unlike in composeMessage.
        const MessageLogEntry e =
            logSmsCampaign(stores, kSchool, u"Whole school"_s, 4, u"  Hi"_s, u"Bursar"_s);
        QCOMPARE(e.preview, u"  Hi"_s);
        QCOMPARE(e.channel, u"SMS"_s);
        QCOMPARE(e.recipients, 4);
        QCOMPARE(e.id, u"msg-new-101"_s);
    }

    void demonstrationData() {
        Stores stores = Stores::demonstration();
        addDemonstrationCommunication(stores);
        QCOMPARE(announcementsFor(stores, u"sch-nhh"_s).size(), 4);
        QCOMPARE(announcementsFor(stores, u"sch-mpa"_s).size(), 2);
        int pinned = 0;
        for (const Announcement& a : stores.announcements.announcements)
            pinned += a.pinned ? 1 : 0;
        QCOMPARE(pinned, 3);

        QCOMPARE(stores.announcements.messageLog.size(), 8);
        QSet<QString> channels, statuses;
        for (const MessageLogEntry& e : stores.announcements.messageLog) {
            channels.insert(e.channel);
            statuses.insert(e.status);
            QVERIFY(e.preview.size() <= 64);
        }
        QCOMPARE(channels, (QSet<QString>{u"SMS"_s, u"WhatsApp"_s, u"Email"_s}));
        // Only these three statuses are required; others may occur, whereas the channels above
        // must match exactly.
        QVERIFY(statuses.contains(u"delivered"_s) && statuses.contains(u"failed"_s) &&
                statuses.contains(u"pending"_s));
        // Loaded ids never collide with the ones made here.
        QCOMPARE(nextMessageNumber(stores), qint64(101));
    }
};

QTEST_APPLESS_MAIN(TestMessageLog)
#include "tst_messagelog.moc"
