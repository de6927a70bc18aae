#include "core/store/bootstrap.h"

#include "core/communication/smsmoney.h"
#include "core/store/payload.h"
#include "core/store/stores.h"
#include "core/store/wiretablereader.h"
#include "core/util/wire.h"

#include <QJsonArray>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Lookups from the typed collections, built once per load.
struct Lookups {
    QHash<QString, QString> classNames;
    QHash<QString, QString> streamNames;
    QHash<QString, QString> subjectNames;
    QHash<QString, QString> staffNames;
    QHash<QString, qsizetype> studentIndex; // into the loaded students
    QHash<QString, QString> dormitoryNames; // from the loaded dormitories
};

class Loader {
public:
    Loader(Stores& stores, const QJsonObject& payload)
        : m_s(stores)
        , m_typed(payload.value(u"typed").toObject())
        , m_raw(payload.value(u"raw").toObject()) {}

    std::optional<QString> run() {
        // Each step checks its own input before replacing its store, so a
        // failure leaves that store and every later one as they were.
        const bool done = structure() && settings() && grading() && people() && lookups() &&
                          leaveAndTransfers() && conduct() && timetable() && exams() &&
                          attendance() && boarding() && reportComments() && announcements() &&
                          examRooms() && finance() && mpesa() && sms() && operations() &&
                          transport() && users() && activity();
        if (done)
            return std::nullopt;
        return m_error;
    }

private:
    bool fail(const QString& message) {
        m_error = message;
        return false;
    }

    // Calls visit(row) for every row of the named array, the reader standing
    // on that row; a missing array or a row that is not an object fails the
    // step.
    template <typename Visit>
    bool eachRow(const QJsonObject& from, const QString& name, Visit visit) {
        const QJsonValue value = from.value(name);
        if (!value.isArray())
            return fail(u"The bootstrap payload has no \"%1\" table."_s.arg(name));
        const QJsonArray rows = value.toArray();
        WireTableReader reader;
        qsizetype index = 0;
        for (const QJsonValueConstRef row : rows) {
            if (!row.isObject())
                return fail(u"Row %1 of \"%2\" is not an object."_s.arg(index + 1).arg(name));
            reader.setRow(row.toObject());
            visit(reader);
            ++index;
        }
        return true;
    }

    template <typename Record, typename Make>
    bool readList(const QJsonObject& from, const QString& name, QList<Record>& out, Make make) {
        out.clear();
        out.reserve(from.value(name).toArray().size());
        return eachRow(from, name, [&](WireTableReader& row) { out.append(make(row)); });
    }

    // Typed rows are whole records in their own form, read by their owners.
    template <typename Record, typename Make>
    bool typed(const QString& name, QList<Record>& out, Make make) {
        return readList(m_typed, name, out, [&](WireTableReader& row) { return make(row.row()); });
    }

    template <typename Record> bool raw(const QString& name, QList<Record>& out) {
        return readList(m_raw, name, out, wireRecord<Record>);
    }

    template <typename Record> static Record wireRecord(WireTableReader& row) {
        return fromWireRow<Record>(row);
    }

    // Groups one column's rows under another column, payload order kept.
    template <typename Make>
    bool groupRows(const QString& table, QLatin1StringView keyColumn, Make make,
                   QHash<QString, QList<std::invoke_result_t<Make, WireTableReader&>>>& groups) {
        groups.clear();
        return eachRow(m_raw, table, [&](WireTableReader& row) {
            groups[row.text(keyColumn)].append(make(row));
        });
    }

    // Step 1: the seven structure lists, all or none.
    bool structure() {
        StructureStore next;
        const bool ok = typed(u"schools"_s, next.schools, schoolFromJson) &&
                        typed(u"academicYears"_s, next.academicYears, academicYearFromJson) &&
                        typed(u"terms"_s, next.terms, termFromJson) &&
                        typed(u"campuses"_s, next.campuses, campusFromJson) &&
                        typed(u"departments"_s, next.departments, departmentFromJson) &&
                        typed(u"classes"_s, next.classes, schoolClassFromJson) &&
                        typed(u"streams"_s, next.streams, streamFromJson);
        if (!ok)
            return false;
        StructureStore& st = m_s.structure;
        st.schools = std::move(next.schools);
        st.academicYears = std::move(next.academicYears);
        st.terms = std::move(next.terms);
        st.campuses = std::move(next.campuses);
        st.departments = std::move(next.departments);
        st.classes = std::move(next.classes);
        st.streams = std::move(next.streams);
        return true;
    }

    // Per-school maps: every object value must be an object.
    bool schoolMap(const QString& name, QJsonObject& out) {
        const QJsonValue value = m_typed.value(name);
        if (!value.isObject())
            return fail(u"The bootstrap payload has no \"%1\" collection."_s.arg(name));
        out = value.toObject();
        for (auto it = out.begin(); it != out.end(); ++it)
            if (!it.value().isObject())
                return fail(u"The \"%1\" entry of \"%2\" is not an object."_s.arg(it.key(), name));
        return true;
    }

    // Steps 2 and 3 merge per school: schools not named keep theirs.
    bool settings() {
        QJsonObject map;
        if (!schoolMap(u"settings"_s, map))
            return false;
        for (auto it = map.begin(); it != map.end(); ++it)
            setSchoolSettings(m_s, it.key(), schoolSettingsFromJson(it.value().toObject()));
        return true;
    }

    bool grading() {
        QJsonObject map;
        if (!schoolMap(u"grading"_s, map))
            return false;
        QHash<QString, GradingScale> scales;
        for (auto it = map.begin(); it != map.end(); ++it)
            scales.insert(it.key(), gradingScaleFromJson(it.value().toObject()));
        loadGradingScales(m_s, scales);
        return true;
    }

    // Step 4.
    bool people() {
        QList<StaffMember> staff;
        if (!typed(u"staff"_s, staff, staffMemberFromJson))
            return false;
        m_s.staff.members = std::move(staff);

        QList<Student> students;
        if (!typed(u"students"_s, students, studentFromJson))
            return false;
        // Only the service's students remain: the demonstration register
        // stops filling streams for good.
        StudentStore& register_ = m_s.students;
        register_.base = std::move(students);
        register_.synthetic.clear();
        register_.syntheticBuilt = true;
        register_.synthesiserEnabled = false;

        QList<Subject> subjectList;
        if (!typed(u"subjects"_s, subjectList, subjectFromJson))
            return false;
        m_s.subjects.subjects = std::move(subjectList);

        QList<TeachingAllocation> allocations;
        if (!typed(u"allocations"_s, allocations, teachingAllocationFromJson))
            return false;
        loadTeachingAllocations(m_s, allocations);

        QList<Assessment> formal;
        if (!typed(u"assessments"_s, formal, assessmentFromJson))
            return false;
        m_s.assessments.formal = std::move(formal);
        return true;
    }

    // Step 5.
    bool lookups() {
        m_look.classNames = nameById(m_s.structure.classes);
        m_look.streamNames = nameById(m_s.structure.streams);
        m_look.subjectNames = nameById(m_s.subjects.subjects);
        m_look.staffNames = nameById(m_s.staff.members);
        const QList<Student>& students = m_s.students.base;
        m_look.studentIndex.reserve(students.size());
        for (qsizetype i = 0; i < students.size(); ++i)
            m_look.studentIndex.insert(students.at(i).id, i);
        return true;
    }

    const Student* student(const QString& id) const {
        const auto it = m_look.studentIndex.constFind(id);
        return it == m_look.studentIndex.cend() ? nullptr : &m_s.students.base.at(*it);
    }

    // Steps 6 and 7.
    bool leaveAndTransfers() {
        QList<LeaveRequest> leave;
        if (!raw(u"leave_requests"_s, leave))
            return false;
        m_s.staff.leaveRequests = std::move(leave);
        QList<TransferRecord> transfers;
        if (!raw(u"transfer_records"_s, transfers))
            return false;
        m_s.students.transfers = std::move(transfers);
        return true;
    }

    // Step 8.
    bool conduct() {
        QList<ConductRecord> bare;
        if (!raw(u"conduct_records"_s, bare))
            return false;
        m_s.conduct.records =
            completeConductRecords(std::move(bare), m_s.students.base, m_s.staff.members);
        m_s.conduct.built = true;
        return true;
    }

    // Steps 9 to 11.
    bool timetable() {
        QHash<QString, SlotDescription> descriptions;
        const bool ok = eachRow(m_raw, u"slot_descriptions"_s, [&](WireTableReader& row) {
            SlotDescription d = fromWireRow<SlotDescription>(row);
            descriptions.insert(d.allocationId, std::move(d));
        });
        if (!ok)
            return false;
        m_s.timetable.slotDescriptions = std::move(descriptions);

        QList<LessonEntry> lessons;
        if (!raw(u"lesson_entries"_s, lessons))
            return false;
        m_s.timetable.lessonEntries = std::move(lessons);

        QList<HomeworkAssignment> homework;
        const bool homeworkOk =
            readList(m_raw, u"homework_assignments"_s, homework, [&](WireTableReader& row) {
                HomeworkAssignment h = fromWireRow<HomeworkAssignment>(row);
                h.subject = m_look.subjectNames.value(row.text("subject_id"_L1));
                h.className = m_look.classNames.value(row.text("class_id"_L1));
                return h;
            });
        if (!homeworkOk)
            return false;
        m_s.timetable.homework = std::move(homework);
        return true;
    }

    // Steps 12 and 13.
    bool exams() {
        auto column = [](QLatin1StringView name) {
            return [name](WireTableReader& row) { return row.text(name); };
        };
        QHash<QString, QStringList> classIds, subjectIds;
        if (!groupRows(u"exam_classes"_s, "exam_id"_L1, column("class_id"_L1), classIds) ||
            !groupRows(u"exam_subjects"_s, "exam_id"_L1, column("subject_id"_L1), subjectIds))
            return false;
        // An id that names nothing is shown as it is.
        auto names = [](const QStringList& ids, const QHash<QString, QString>& lookup) {
            QStringList out;
            out.reserve(ids.size());
            for (const QString& id : ids)
                out.append(lookup.value(id, id));
            return out;
        };
        QList<Exam> exams;
        const bool ok = readList(m_raw, u"exams"_s, exams, [&](WireTableReader& row) {
            Exam e = fromWireRow<Exam>(row);
            e.classes = names(classIds.value(e.id), m_look.classNames);
            // No subject rows means every subject the class takes.
            const auto subjects = subjectIds.constFind(e.id);
            if (subjects != subjectIds.cend())
                e.subjects = names(*subjects, m_look.subjectNames);
            return e;
        });
        if (!ok)
            return false;
        m_s.exams.exams = std::move(exams);
        return true;
    }

    // Steps 14 and 15.
    bool attendance() {
        QList<StudentAttendanceRecord> records;
        QList<DailyRegister> registers;
        const bool ok = raw(u"student_attendance_records"_s, records) &&
                        readList(m_raw, u"daily_registers"_s, registers, [&](WireTableReader& row) {
                            DailyRegister r = fromWireRow<DailyRegister>(row);
                            r.className = m_look.classNames.value(row.text("class_id"_L1));
                            r.stream = m_look.streamNames.value(row.text("stream_id"_L1));
                            return r;
                        });
        if (!ok)
            return false;
        AttendanceStore& a = m_s.attendance;
        a.studentRecords = std::move(records);
        a.registers = std::move(registers);
        a.histories.clear();
        a.historiesBuilt = false;

        QList<StaffAttendanceRecord> staff;
        if (!raw(u"staff_attendance_records"_s, staff))
            return false;
        a.staffRecords = std::move(staff);
        a.staffRecordsBuilt = true;
        return true;
    }

    // Steps 16 to 18. Choices made on screens since the last load go with
    // the records they were made against.
    bool boarding() {
        BoardingStore& b = m_s.boarding;
        QList<Dormitory> dormitories;
        if (!raw(u"dormitories"_s, dormitories))
            return false;
        b.dormitories = std::move(dormitories);
        b.staffReassignments.clear();
        m_look.dormitoryNames = nameById(b.dormitories);

        QList<BedAllocation> beds;
        const bool bedsOk = readList(m_raw, u"bed_allocations"_s, beds, [&](WireTableReader& row) {
            BedAllocation a = fromWireRow<BedAllocation>(row);
            if (const Student* s = student(a.studentId)) {
                a.studentName = s->name;
                a.className = s->className;
            }
            return a;
        });
        if (!bedsOk)
            return false;
        b.allocations = std::move(beds);
        b.allocationsLoaded = true;
        b.movePreferences.clear();

        QList<SignOutRecord> signOuts;
        const bool signOutsOk =
            readList(m_raw, u"sign_out_records"_s, signOuts, [&](WireTableReader& row) {
                SignOutRecord r = fromWireRow<SignOutRecord>(row);
                if (const Student* s = student(r.studentId))
                    r.studentName = s->name;
                r.dormitoryName = m_look.dormitoryNames.value(r.dormitoryId);
                r.authorisedByName = m_look.staffNames.value(r.authorisedBy);
                return r;
            });
        if (!signOutsOk)
            return false;
        b.signOuts = std::move(signOuts);
        return true;
    }

    // Step 19.
    bool reportComments() {
        QList<ReportComment> comments;
        if (!raw(u"report_comments"_s, comments))
            return false;
        m_s.reportComments.comments = std::move(comments);
        return true;
    }

    // Step 20.
    bool announcements() {
        QList<Announcement> list;
        if (!raw(u"announcements"_s, list))
            return false;
        m_s.announcements.announcements = std::move(list);
        QList<MessageLogEntry> log;
        if (!raw(u"message_log"_s, log))
            return false;
        m_s.announcements.messageLog = std::move(log);
        return true;
    }

    // Steps 21 and 22.
    bool examRooms() {
        QList<ExamRoom> rooms;
        if (!raw(u"exam_rooms"_s, rooms))
            return false;
        m_s.exams.rooms = std::move(rooms);
        m_s.exams.seatingPlans.clear();

        QHash<QString, QString> invigilators;
        const bool ok = eachRow(m_raw, u"invigilator_assignments"_s, [&](WireTableReader& row) {
            invigilators.insert(invigilatorKey(row.text("sitting_id"_L1), row.text("room_id"_L1)),
                                row.text("staff_id"_L1));
        });
        if (!ok)
            return false;
        m_s.exams.invigilators = std::move(invigilators);
        return true;
    }

    // Step 23, first part: fee structures to scholarships.
    bool finance() {
        QHash<QString, QList<FeeItem>> items;
        if (!groupRows(u"fee_items"_s, "fee_structure_id"_L1, wireRecord<FeeItem>, items))
            return false;
        QList<FeeStructure> structures;
        const bool ok = readList(m_raw, u"fee_structures"_s, structures, [&](WireTableReader& row) {
            FeeStructure f = fromWireRow<FeeStructure>(row);
            f.className = m_look.classNames.value(row.text("class_id"_L1));
            f.items = items.value(f.id);
            return f;
        });
        if (!ok)
            return false;
        m_s.fees.structures = std::move(structures);

        return replace(u"invoices"_s, m_s.fees.invoices) &&
               replace(u"payments"_s, m_s.payments.payments) &&
               replace(u"payment_promises"_s, m_s.payments.promises) &&
               replace(u"expenses"_s, m_s.expenses.expenses) &&
               replace(u"scholarships"_s, m_s.expenses.scholarships);
    }

    template <typename Record> bool replace(const QString& table, QList<Record>& store) {
        QList<Record> list;
        if (!raw(table, list))
            return false;
        store = std::move(list);
        return true;
    }

    bool mpesa() {
        QHash<QString, QStringList> receipts;
        if (!groupRows(
                u"mpesa_allocation_receipts"_s, "allocation_id"_L1,
                [](WireTableReader& row) { return row.text("receipt_no"_L1); }, receipts))
            return false;
        // Allocations hang off the paybill code, not the transaction's row id.
        QHash<QString, QList<MpesaAllocation>> allocations;
        const bool allocationsOk = groupRows(
            u"mpesa_allocations"_s, "transaction_id"_L1,
            [&](WireTableReader& row) {
                MpesaAllocation a = fromWireRow<MpesaAllocation>(row);
                a.receiptNos = receipts.value(row.text("id"_L1));
                return a;
            },
            allocations);
        if (!allocationsOk)
            return false;
        QList<MpesaTransaction> transactions;
        const bool ok =
            readList(m_raw, u"mpesa_transactions"_s, transactions, [&](WireTableReader& row) {
                MpesaTransaction t = fromWireRow<MpesaTransaction>(row);
                const auto group = allocations.constFind(t.transactionId);
                if (group != allocations.cend())
                    t.matchedTo = *group;
                return t;
            });
        if (!ok)
            return false;
        m_s.mpesa.transactions = std::move(transactions);
        return true;
    }

    bool sms() {
        SmsStore& s = m_s.sms;
        QHash<QString, QStringList> variables;
        if (!groupRows(
                u"sms_template_variables"_s, "template_key"_L1,
                [](WireTableReader& row) { return row.text("variable"_L1); }, variables))
            return false;
        QList<SmsTemplate> templates;
        const bool templatesOk =
            readList(m_raw, u"sms_templates"_s, templates, [&](WireTableReader& row) {
                SmsTemplate t = fromWireRow<SmsTemplate>(row);
                t.variables = variables.value(t.key);
                return t;
            });
        if (!templatesOk)
            return false;
        s.templates = std::move(templates);

        QHash<QString, QString> templateNames;
        for (const SmsTemplate& t : s.templates)
            templateNames.insert(t.key, t.name);
        QHash<QString, QList<SmsRecipient>> recipients;
        auto recipient = [](WireTableReader& row) {
            SmsRecipient r = fromWireRow<SmsRecipient>(row);
            r.cost = centsFromWireKes(row.number("cost_kes"_L1));
            return r;
        };
        if (!groupRows(u"sms_recipients"_s, "campaign_id"_L1, recipient, recipients))
            return false;
        QList<SmsCampaign> campaigns;
        const bool campaignsOk =
            readList(m_raw, u"sms_campaigns"_s, campaigns, [&](WireTableReader& row) {
                SmsCampaign c = fromWireRow<SmsCampaign>(row);
                c.templateName = templateNames.value(c.templateKey);
                c.recipients = recipients.value(c.id);
                // The plain sum, in cents.
                c.totalCost = 0;
                for (const SmsRecipient& r : c.recipients)
                    c.totalCost += r.cost;
                return c;
            });
        if (!campaignsOk)
            return false;
        s.campaigns = std::move(campaigns);
        s.campaignsBuilt = true;

        // Only top-ups count; a school without one keeps the total it had.
        QHash<QString, qint64> topUps;
        const bool ledgerOk = eachRow(m_raw, u"sms_credit_ledger"_s, [&](WireTableReader& row) {
            if (row.text("kind"_L1) == u"topup")
                topUps[row.text("school_id"_L1)] += centsFromWireKes(row.number("amount_kes"_L1));
        });
        if (!ledgerOk)
            return false;
        for (auto it = topUps.cbegin(); it != topUps.cend(); ++it)
            s.topUps.insert(it.key(), it.value());
        return true;
    }

    bool operations() {
        return replace(u"books"_s, m_s.library.books) && replace(u"loans"_s, m_s.library.loans) &&
               replace(u"assets"_s, m_s.inventory.assets) &&
               replace(u"stock_items"_s, m_s.inventory.stockItems) &&
               replace(u"procurement_orders"_s, m_s.inventory.orders);
    }

    bool transport() {
        TransportStore& t = m_s.transport;
        struct Stop {
            QString routeId;
            QString name;
            double position;
        };
        QList<Stop> stops;
        if (!readList(m_raw, u"route_stops"_s, stops, [](WireTableReader& row) {
                return Stop{row.text("route_id"_L1), row.text("name"_L1),
                            row.number("position"_L1)};
            }))
            return false;
        std::stable_sort(stops.begin(), stops.end(),
                         [](const Stop& a, const Stop& b) { return a.position < b.position; });
        QHash<QString, QStringList> stopsByRoute;
        for (const Stop& s : stops)
            stopsByRoute[s.routeId].append(s.name);

        QHash<QString, int> riders;
        if (!eachRow(m_raw, u"transport_assignments"_s,
                     [&](WireTableReader& row) { ++riders[row.text("route_id"_L1)]; }))
            return false;

        QList<TransportRoute> routes;
        if (!readList(m_raw, u"transport_routes"_s, routes, [&](WireTableReader& row) {
                TransportRoute r = fromWireRow<TransportRoute>(row);
                r.stops = stopsByRoute.value(r.id);
                r.students = riders.value(r.id);
                return r;
            }))
            return false;
        t.routes = std::move(routes);
        const QHash<QString, QString> routeNames = nameById(t.routes);

        if (!replace(u"drivers"_s, t.drivers))
            return false;
        QList<Bus> buses;
        if (!readList(m_raw, u"buses"_s, buses, [&](WireTableReader& row) {
                Bus b = fromWireRow<Bus>(row);
                b.route = routeNames.value(row.text("route_id"_L1));
                return b;
            }))
            return false;
        t.buses = std::move(buses);
        QList<TransportAssignment> assignments;
        if (!readList(m_raw, u"transport_assignments"_s, assignments, [&](WireTableReader& row) {
                TransportAssignment a = fromWireRow<TransportAssignment>(row);
                a.route = routeNames.value(row.text("route_id"_L1));
                return a;
            }))
            return false;
        t.assignments = std::move(assignments);
        return true;
    }

    static UserAssignment assignmentFromRow(WireTableReader& row) {
        const QString type = row.text("type"_L1);
        auto id = [&](QLatin1StringView column) { return row.text(column); };
        UserAssignment a;
        if (type == u"classTeacherOf") {
            a.type = type;
            a.classId = id("class_id"_L1);
            a.streamId = id("stream_id"_L1);
        } else if (type == u"subjectTeacherOf") {
            a.type = type;
            a.subjectId = id("subject_id"_L1);
            a.classId = id("class_id"_L1);
        } else if (type == u"hodOf") {
            a.type = type;
            a.departmentId = id("department_id"_L1);
        } else {
            a.type = u"guardianOf"_s;
            a.studentId = id("student_id"_L1);
        }
        return a;
    }

    // Steps 24 and 25.
    bool users() {
        QHash<QString, QList<UserAssignment>> assignments;
        if (!groupRows(u"user_assignments"_s, "user_id"_L1, assignmentFromRow, assignments))
            return false;
        QList<AppUser> list;
        if (!readList(m_raw, u"app_users"_s, list, [&](WireTableReader& row) {
                AppUser u = fromWireRow<AppUser>(row);
                u.assignments = assignments.value(u.id);
                return u;
            }))
            return false;
        m_s.users.users = std::move(list);
        return true;
    }

    // Step 26.
    bool activity() { return replace(u"activity_items"_s, m_s.activity.items); }

    Stores& m_s;
    const QJsonObject m_typed;
    const QJsonObject m_raw;
    Lookups m_look;
    QString m_error;
};

} // namespace

std::optional<QString> applyBootstrap(Stores& stores, const QJsonObject& payload) {
    return Loader(stores, payload).run();
}

} // namespace kitabora
