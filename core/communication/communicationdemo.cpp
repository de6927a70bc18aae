/*
 * Supplies two demonstration schools with notices, a message log, SMS templates and opening
 * credit. addDemonstrationCommunication assigns these over whatever the stores held and only
 * switches the SMS campaigns on; they are built later, by the first call of allCampaigns.
 * setDemonstrationCampaignsApart forces that build and then moves the ids out of the numbering
 * that later sends draw from.
 */
#include "core/communication/communicationdemo.h"

#include "core/communication/smscampaigns.h"
#include "core/store/stores.h"

using namespace Qt::StringLiterals;

namespace kitabora {

QList<Announcement> demonstrationAnnouncements() {
    return {
        {u"ann-001"_s, u"sch-nhh"_s, u"Term 2 closing and report cards"_s,
         u"School closes for the August holidays on Friday 14 August at 10:00 AM. Report cards will be issued to parents on closing day; kindly clear any outstanding fees beforehand."_s,
         u"All parents & students"_s, u"Margaret Kariuki"_s, u"2026-08-10"_s, true},
        {u"ann-002"_s, u"sch-nhh"_s, u"Form 4 mock examination timetable"_s,
         u"The Form 4 mock examinations begin on 1 September. Candidates should collect the timetable from their class teachers and confirm their subject registrations by Friday."_s,
         u"Form 4"_s, u"Peter Otieno"_s, u"2026-08-07"_s, true},
        {u"ann-003"_s, u"sch-nhh"_s, u"Staff meeting on Thursday"_s,
         u"All teaching and support staff will meet in the staffroom on Thursday at 4:00 PM to review the term and plan the mock examinations."_s,
         u"All staff"_s, u"Margaret Kariuki"_s, u"2026-08-05"_s, false},
        {u"ann-004"_s, u"sch-nhh"_s, u"Inter-house athletics"_s,
         u"The annual inter-house athletics day is on Saturday 8 August. Parents are welcome to attend from 9:00 AM; students report in games kit."_s,
         u"All parents & students"_s, u"Lucy Chebet"_s, u"2026-07-28"_s, false},
        {u"ann-005"_s, u"sch-mpa"_s, u"Grade 8 parents' meeting"_s,
         u"Parents of Grade 8 learners are invited to a meeting on Saturday 15 August at 9:00 AM to discuss the assessment calendar and transition to senior school."_s,
         u"Grade 8 parents"_s, u"Rose Akinyi"_s, u"2026-08-11"_s, true},
        {u"ann-006"_s, u"sch-mpa"_s, u"Library books due back"_s,
         u"All library books borrowed this term must be returned by Wednesday 12 August so that the stock-take can be completed before closing."_s,
         u"All parents & students"_s, u"Janet Adhiambo"_s, u"2026-08-06"_s, false},
    };
}

// Ids such as msg-001 lack the msg-new- prefix, so nextMessageNumber passes over them and the next
// message logged is msg-new-101, unless messageNumbersUsed is above 100. Each school's entries run
// newest first, in line with logEntry, which prepends.
QList<MessageLogEntry> demonstrationMessageLog() {
    return {
        {u"msg-001"_s, u"sch-nhh"_s, u"SMS"_s, u"All parents"_s, 412,
         u"School closes on Friday 14 August at 10:00 AM. Kindly arrang…"_s, u"delivered"_s,
         u"Margaret Kariuki"_s, u"2026-08-11 09:14"_s},
        {u"msg-002"_s, u"sch-nhh"_s, u"Email"_s, u"Fee balance > KES 10,000"_s, 57,
         u"Dear parent, our records show an outstanding fee balance for…"_s, u"delivered"_s,
         u"Joseph Kamau"_s, u"2026-08-10 14:30"_s},
        {u"msg-003"_s, u"sch-nhh"_s, u"WhatsApp"_s, u"Form 4 parents"_s, 76,
         u"Form 4 mock examinations begin on 1 September. Please ensure…"_s, u"sent"_s,
         u"Peter Otieno"_s, u"2026-08-07 16:05"_s},
        {u"msg-004"_s, u"sch-nhh"_s, u"SMS"_s, u"Form 3 parents"_s, 79,
         u"Form 3 academic clinic is on Saturday 22 August from 9:00 AM."_s, u"failed"_s,
         u"Peter Otieno"_s, u"2026-08-06 11:42"_s},
        {u"msg-005"_s, u"sch-nhh"_s, u"Email"_s, u"All staff"_s, 64,
         u"Staff meeting on Thursday at 4:00 PM in the staffroom."_s, u"pending"_s,
         u"Margaret Kariuki"_s, u"2026-08-05 08:20"_s},
        {u"msg-006"_s, u"sch-mpa"_s, u"SMS"_s, u"Grade 8 parents"_s, 28,
         u"Grade 8 parents' meeting on Saturday 15 August at 9:00 AM."_s, u"delivered"_s,
         u"Rose Akinyi"_s, u"2026-08-11 10:02"_s},
        {u"msg-007"_s, u"sch-mpa"_s, u"WhatsApp"_s, u"All parents"_s, 214,
         u"Library books borrowed this term are due back by Wednesday 1…"_s, u"delivered"_s,
         u"Janet Adhiambo"_s, u"2026-08-06 15:30"_s},
        {u"msg-008"_s, u"sch-mpa"_s, u"Email"_s, u"Fee balance > KES 5,000"_s, 31,
         u"Dear parent, kindly clear the Term 2 fee balance before closi…"_s, u"pending"_s,
         u"Michael Maina"_s, u"2026-08-04 12:10"_s},
    };
}

void addDemonstrationCommunication(Stores& stores) {
    stores.announcements.announcements = demonstrationAnnouncements();
    stores.announcements.messageLog = demonstrationMessageLog();
    stores.sms.templates = builtInSmsTemplates();
    // Credit is held in cents: 2'500 * 100 is KES 2,500. creditBalance takes the cost of the
    // demonstration campaigns off this as well.
    stores.sms.openingCredit = {{u"sch-nhh"_s, 2'500 * 100}, {u"sch-mpa"_s, 1'200 * 100}};
    // Only a switch, so students and invoices may still be added after this call; the campaigns
    // address whatever is there on first use.
    stores.sms.demonstrationCampaigns = true;
}

void setDemonstrationCampaignsApart(Stores& stores) {
    // The build has to come first: on an unbuilt store the loop would find nothing to rename, and
    // a later first use would add campaigns with plain ids such as sms-1.
    allCampaigns(stores);
    const QString prefix = u"demo-"_s;
    // Every campaign in the store is renamed, with no look for an existing prefix, so this belongs
    // before any other send and runs once; a second run would give demo-demo-sms-1.
    for (SmsCampaign& c : stores.sms.campaigns) {
        c.id = prefix + c.id;
        for (SmsRecipient& r : c.recipients) {
            r.id = prefix + r.id;
            // The word None is shared by messages without a gateway id, and applyDeliveryReport
            // turns it away by that exact spelling, so it stays as it is.
            if (r.messageId != u"None")
                r.messageId = prefix + r.messageId;
        }
    }
}

} // namespace kitabora
