/*
 * Checks how SMS templates are filled in and looked up. The fee reminder test follows the full
 * path: a student becomes an addressee, messageValues turns that with the school, the term and a
 * typed message into named values, and renderTemplate puts them into the stored body. The
 * rendering table covers the edges of the placeholder syntax without using a store.
 */
#include "core/communication/smsgroups.h"
#include "core/communication/smstemplates.h"
#include "core/store/stores.h"
#include "smsfixture.h"

#include <QTest>

using namespace kitabora;
using namespace kitabora::testing;
using namespace Qt::StringLiterals;

class TestSmsTemplates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void render_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("rendered");

        QTest::newRow("every variable with a value")
            << u"Dear {{guardianName}}, {{studentName}} ({{className}})"_s
            << u"Dear Ruth, Zawadi (Form 1)"_s;
        // A missing name leaves the placeholder visible, while a name with an empty value, as in
        // the next row, removes it. The two cases must stay apart.
        QTest::newRow("a variable nobody supplies stays as written")
            << u"See {{classTeacher}} today"_s << u"See {{classTeacher}} today"_s;
        QTest::newRow("an empty value leaves nothing") << u"[{{empty}}]"_s << u"[]"_s;
        QTest::newRow("the same variable twice")
            << u"{{className}}/{{className}}"_s << u"Form 1/Form 1"_s;
        QTest::newRow("names with digits and underscores") << u"{{v_2}}"_s << u"two"_s;
        // Names are matched exactly between the braces, with no trimming.
        QTest::newRow("spaces make it no variable") << u"{{ className }}"_s << u"{{ className }}"_s;
        QTest::newRow("empty braces") << u"{{}}"_s << u"{{}}"_s;
        QTest::newRow("unclosed") << u"Hi {{className"_s << u"Hi {{className"_s;
        // The inner pair of double braces is the placeholder, and the outer brace on each side is
        // plain text that survives.
        QTest::newRow("a third brace stays outside") << u"{{{className}}}"_s << u"{Form 1}"_s;
        // Substitution is a single pass. The inserted text looks like a placeholder that has a
        // value, and reading it again would give Form 1.
        QTest::newRow("values are not read for variables") << u"{{tricky}}"_s << u"{{className}}"_s;
        QTest::newRow("no variables") << u"Plain text"_s << u"Plain text"_s;
    }

    void render() {
        QFETCH(QString, body);
        QFETCH(QString, rendered);
        const SmsValues values{{u"guardianName"_s, u"Ruth"_s}, {u"studentName"_s, u"Zawadi"_s},
                               {u"className"_s, u"Form 1"_s},  {u"empty"_s, QString()},
                               {u"v_2"_s, u"two"_s},           {u"tricky"_s, u"{{className}}"_s}};
        QCOMPARE(renderTemplate(body, values), rendered);
    }

    void feeReminderQuotesTheRunningBalance() {
        Stores stores = Stores::demonstration();
        prepare(stores);
        // Without a position, recipientFor takes the first guardian. The lookups here are
        // dereferenced directly, so the store must hold this student, the school and a current
        // term.
        const SmsAddressee ruth = recipientFor(*studentById(stores, kSchool, u"stu-t-1"_s));
        const SmsValues values = messageValues(ruth, *schoolById(stores, kSchool),
                                               *currentTerm(stores, kSchool), u"  Hello  "_s);
        // The running fee balance (12,500), not the arrears of 10,000 that
        // put the student in an arrears group.
        QCOMPARE(renderTemplate(templateFor(stores, u"fee-reminder"_s)->body, values),
                 u"Dear Ruth Kerubo, Zawadi Kerubo (Form 1) has an outstanding balance of KES "
                 u"12,500 for Term 2 2026. Kindly pay via paybill 522123, account T/stu-t-1. "
                 u"Test Hill School"_s);
        // The fee reminder uses neither the date nor the message, so these two are read straight
        // from the values. The message loses its outer spaces.
        QCOMPARE(values.value(u"date"_s), u"14 Aug 2026"_s);
        QCOMPARE(values.value(u"message"_s), u"Hello"_s);
    }

    void templatesOfTheStore() {
        Stores stores = Stores::demonstration();
        addDemonstrationCommunication(stores);
        QStringList keys;
        for (const SmsTemplate& t : templates(stores))
            keys.append(t.key);
        // The order is compared too, so moving a template in the store fails this test.
        QCOMPARE(keys, (QStringList{u"fee-reminder"_s, u"results-released"_s, u"absence-alert"_s,
                                    u"closing-day"_s, u"announcement"_s}));
        QCOMPARE(templateFor(stores, u"announcement"_s)->name, u"General announcement"_s);
        // An unknown key gives an empty optional, which callers have to check before using the
        // body.
        QCOMPARE(templateFor(stores, u"no-such"_s), std::nullopt);
    }
};

QTEST_APPLESS_MAIN(TestSmsTemplates)
#include "tst_smstemplates.moc"
