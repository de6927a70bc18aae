#include "core/util/simd.h"

#include <QTest>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif

using namespace kitabora;

namespace {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Whether the processor reports which register states are in use (XGETBV
// with ECX = 1), and has the wide registers to begin with.
bool reportsStateInUse() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX))
        return false;
    if (!__get_cpuid_count(0xD, 1, &a, &b, &c, &d))
        return false;
    return (a & (1u << 2)) != 0;
}

bool upperStateInUse() {
    unsigned lo = 0, hi = 0;
    asm volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(1));
    return (lo & (1u << 2)) != 0;
}
#endif

} // namespace

class TestSimd : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Left in use by a wide instruction, the upper halves are free again
    // after the call; where there are none, the call does nothing harmful.
    void clearsTheUpperHalves() {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
        if (!reportsStateInUse())
            QSKIP("this processor does not report its register state");
        asm volatile("vpcmpeqd %%ymm0, %%ymm0, %%ymm0" ::: "xmm0");
        QVERIFY(upperStateInUse());
        clearUpperVectorState();
        QVERIFY(!upperStateInUse());
#else
        clearUpperVectorState();
        QSKIP("no wide vector registers to clear here");
#endif
    }
};

QTEST_APPLESS_MAIN(TestSimd)
#include "tst_simd.moc"
