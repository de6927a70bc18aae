/*
 * Checks a cache of ready answers that is keyed by school and user and tied to a version number.
 * An empty user stands for the whole-school view. find() yields an answer only at the version it
 * was stored under, and invalidateSchool() drops every view of one school.
 */
#include "server/http/answercache.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

class TestAnswerCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aWriteDropsExactlyThatSchoolsAnswers() {
        AnswerCache cache;
        cache.store(u"sch-a"_s, QString(), 3, "whole A");
        cache.store(u"sch-a"_s, u"usr-p"_s, 3, "parent of A");
        cache.store(u"sch-b"_s, QString(), 7, "whole B");

        cache.invalidateSchool(u"sch-a"_s);
        QCOMPARE(cache.find(u"sch-a"_s, QString(), 3), std::nullopt);
        QCOMPARE(cache.find(u"sch-a"_s, u"usr-p"_s, 3), std::nullopt);
        QCOMPARE(cache.find(u"sch-b"_s, QString(), 7), std::optional<QByteArray>("whole B"));
    }

    void viewsAreKeptApart() {
        AnswerCache cache;
        cache.store(u"sch-a"_s, QString(), 0, "whole");
        cache.store(u"sch-a"_s, u"usr-p"_s, 0, "parent");
        QCOMPARE(cache.find(u"sch-a"_s, u"usr-p"_s, 0), std::optional<QByteArray>("parent"));
        // A user without an entry gets nothing, never the whole-school answer stored beside it.
        QCOMPARE(cache.find(u"sch-a"_s, u"usr-q"_s, 0), std::nullopt);
        QCOMPARE(cache.find(u"sch-a"_s, QString(), 0), std::optional<QByteArray>("whole"));
    }

    // The database's version decides: another process's write is seen, and
    // an answer read before a write is not put back over a newer one.
    void answersHoldOnlyAtTheirVersion() {
        AnswerCache cache;
        cache.store(u"sch-a"_s, QString(), 4, "at 4");
        QCOMPARE(cache.find(u"sch-a"_s, QString(), 5), std::nullopt);
        cache.store(u"sch-a"_s, QString(), 5, "at 5");
        // Version 5 is already held, so this older answer is dropped and neither version 5 nor
        // version 4 returns it.
        cache.store(u"sch-a"_s, QString(), 4, "late read at 4");
        QCOMPARE(cache.find(u"sch-a"_s, QString(), 5), std::optional<QByteArray>("at 5"));
        QCOMPARE(cache.find(u"sch-a"_s, QString(), 4), std::nullopt);
        // 14 is the length of "late read at 4", not of the 4 bytes held: the hint follows what was
        // offered, even though it was not kept.
        QCOMPARE(cache.sizeHint(u"sch-a"_s, QString()), 14);
    }
};

QTEST_APPLESS_MAIN(TestAnswerCache)
#include "tst_answercache.moc"
