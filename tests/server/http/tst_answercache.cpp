#include "server/http/answercache.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace kitabora;

class TestAnswerCache : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aWriteDropsExactlyThatSchoolsAnswers() {
        AnswerCache cache;
        cache.store(u"sch-a"_s, QString(), cache.generation(u"sch-a"_s), "whole A");
        cache.store(u"sch-a"_s, u"usr-p"_s, cache.generation(u"sch-a"_s), "parent of A");
        cache.store(u"sch-b"_s, QString(), cache.generation(u"sch-b"_s), "whole B");

        cache.invalidateSchool(u"sch-a"_s);
        QCOMPARE(cache.find(u"sch-a"_s, QString()), std::nullopt);
        QCOMPARE(cache.find(u"sch-a"_s, u"usr-p"_s), std::nullopt);
        QCOMPARE(cache.find(u"sch-b"_s, QString()), std::optional<QByteArray>("whole B"));
    }

    void viewsAreKeptApart() {
        AnswerCache cache;
        const quint64 g = cache.generation(u"sch-a"_s);
        cache.store(u"sch-a"_s, QString(), g, "whole");
        cache.store(u"sch-a"_s, u"usr-p"_s, g, "parent");
        QCOMPARE(cache.find(u"sch-a"_s, u"usr-p"_s), std::optional<QByteArray>("parent"));
        QCOMPARE(cache.find(u"sch-a"_s, u"usr-q"_s), std::nullopt);
        QCOMPARE(cache.find(u"sch-a"_s, QString()), std::optional<QByteArray>("whole"));
    }

    // An answer read while a write was accepted may hold the old data.
    void anAnswerReadAcrossAWriteIsNotKept() {
        AnswerCache cache;
        const quint64 before = cache.generation(u"sch-a"_s);
        cache.invalidateSchool(u"sch-a"_s);
        cache.store(u"sch-a"_s, QString(), before, "stale");
        QCOMPARE(cache.find(u"sch-a"_s, QString()), std::nullopt);
        QCOMPARE(cache.sizeHint(u"sch-a"_s, QString()), 5);
    }
};

QTEST_APPLESS_MAIN(TestAnswerCache)
#include "tst_answercache.moc"
