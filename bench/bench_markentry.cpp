// Mark entry on a 60-student sheet with three papers, offscreen:
// - opening: the sheet's roster and columns set, the service's 180 marks
//   applied (the fetches' answers), and the table painted once;
// - one keystroke: a typed score reaching the model, its row's percentage and
//   grade and the sheet's counts recomputed, the footer text made, and the
//   changed row painted.
#include "client/screens/marks/marksheetmodel.h"
#include "client/screens/marks/marksheetview.h"
#include "core/academics/assessments.h"
#include "core/academics/entrycolumns.h"

#include <QApplication>
#include <QHeaderView>

#include <benchmark/benchmark.h>

using namespace kitabora;
using namespace Qt::StringLiterals;

namespace {

// Sizes the roster and is also the total in the footer text, so the two agree.
constexpr int kStudents = 60;

// serviceMarks takes each maxScore as a modulus, so none may be zero.
QList<SubjectPaper> papers() {
    return {{u"P1"_s, u"Paper 1"_s, 60, 60, u"Functional skills"_s},
            {u"P2"_s, u"Paper 2"_s, 80, 80, u"Comprehension & literary appreciation"_s},
            {u"P3"_s, u"Paper 3"_s, 60, 60, u"Creative composition"_s}};
}

// Ids are padded to three digits (stu-007) because serviceMarks reads the last two as a number;
// from 100 students on, those two digits would repeat.
QList<SheetStudent> roster() {
    QList<SheetStudent> out;
    for (int i = 0; i < kStudents; ++i)
        out.append({u"stu-%1"_s.arg(i, 3, 10, QLatin1Char('0')), u"Student Number %1"_s.arg(i),
                    u"NHH/%1"_s.arg(2000 + i)});
    return out;
}

// Makes one mark for each student and paper: 60 × 3 = 180. The student ids and paper codes must be
// those given to setSheet.
QList<Mark> serviceMarks(const QList<SheetStudent>& students) {
    QList<Mark> out;
    for (const SheetStudent& s : students)
        for (const SubjectPaper& p : papers()) {
            Mark m;
            m.id = u"mark-"_s + s.id + p.code;
            m.studentId = s.id;
            m.paperCode = p.code;
            // The modulus keeps the score below the paper's maximum: stu-059 gets 59, while a
            // stu-075 would get 15 on a paper out of 60.
            m.score = double(s.id.right(2).toInt() % int(p.maxScore));
            m.enteredBy = u"stf-001"_s;
            m.enteredAt = u"2026-08-12T16:45:00Z"_s;
            out.append(m);
        }
    return out;
}

// Bounds are tested from the top and include their own value: 60 is a B, 59.9 a C, and anything
// under 40 an E.
QString gradeOf(double percent) {
    return percent >= 80 ? u"A"_s : percent >= 60 ? u"B"_s : percent >= 40 ? u"C"_s : u"E"_s;
}

Assessment endTerm() {
    Assessment a;
    a.maxScore = 100;
    a.type = u"endterm"_s;
    return a;
}

void BM_OpenSheetToPainted(benchmark::State& state) {
    // Roster and marks are made before the loop, so their cost isn't timed. Model and view are
    // reused, so later iterations replace a sheet already filled.
    const QList<SheetStudent> students = roster();
    const QList<Mark> marks = serviceMarks(students);
    MarkSheetModel model;
    MarkSheetView view(&model);
    view.resize(1200, 700);
    view.show();
    for (auto _ : state) {
        model.setSheet(students, entryColumns(papers(), endTerm()), papers(), 100, gradeOf);
        model.setLocked(false);
        model.setServerMarks(marks);
        // Grabbing renders the view into a pixmap at once, which puts the painting inside the
        // timed iteration.
        benchmark::DoNotOptimize(view.grab());
    }
}
BENCHMARK(BM_OpenSheetToPainted)->Unit(benchmark::kMillisecond);

void BM_KeystrokeToRowAndFooter(benchmark::State& state) {
    const QList<SheetStudent> students = roster();
    MarkSheetModel model;
    MarkSheetView view(&model);
    view.resize(1200, 700);
    view.show();
    model.setSheet(students, entryColumns(papers(), endTerm()), papers(), 100, gradeOf);
    model.setLocked(false);
    model.setServerMarks(serviceMarks(students));
    // Paints once before timing, so the first full paint isn't charged to a keystroke.
    view.grab();
    int i = 0;
    QString footer;
    for (auto _ : state) {
        // Cycles through the first ten rows. Row 3 is given 3, 13, 23 up to 73, then 3 again, so
        // each visit types another score than the visit before.
        const int row = i % 10;
        model.setData(model.index(row, 4), QString::number(i % 80));
        footer = QString::number(model.enteredCount()) + u'/' + QString::number(kStudents) +
                 u" scores entered"_s + (model.unsaved() ? u" · unsaved changes"_s : QString());
        // The row's position is relative to the viewport, as is the rectangle grab takes, so just
        // this row is rendered.
        const QRect rowRect(0, view.rowViewportPosition(row), view.viewport()->width(),
                            view.rowHeight(row));
        // Painted for certain: an offscreen repaint may be put off.
        benchmark::DoNotOptimize(view.viewport()->grab(rowRect));
        benchmark::DoNotOptimize(footer);
        ++i;
    }
}
BENCHMARK(BM_KeystrokeToRowAndFooter)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin when constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
