/*
 * Turns one style sheet template into the text for the light or the dark palette, and tells which
 * kind of palette a widget has. frameStyleSheet() loads the theme for the requested palette and
 * replaces the template's @names in a single pass, building a new string on each call.
 * darkPaletteActive() goes the other way and judges by the window colour alone, so the two share
 * no state.
 */
#include "client/frame/framestyle.h"

#include "client/widgets/theme.h"

#include <QPalette>
#include <QRegularExpression>
#include <QWidget>

using namespace Qt::StringLiterals;

namespace kitabora {

namespace {

// Each @name is looked up in the theme's values. Colours written out in full, as for
// notificationCount and sheetBackdrop, have no @name and so are the same in both palettes. The
// selectors match object names set in the widgets' code, so renaming a widget there silently drops
// its rules.
const char16_t* const kRules = uR"(
QWidget#gateLoading, QWidget#signInPicker, QWidget#pickerContent, QWidget#mainFrame, QWidget#pageArea,
QScrollArea#pageScroll, QScrollArea#pickerScroll, QWidget#pageViewport { background: @window; }
QLabel#brandName { font-size: 14pt; font-weight: 700; color: @text; }
QLabel#brandTagline { color: @muted; font-size: 9pt; }
QLabel#pickerIntro { color: @muted; }

QFrame#signInAlert { background: @destructiveSoft; border: 1px solid @destructive; border-radius: @radius; }
QFrame#signInAlert QLabel { color: @destructive; background: transparent; border: none; }
QLabel#signInAlertTitle { font-weight: 600; }

QPushButton#signInUser {
    text-align: left; background: @surface; border: 1px solid @border;
    border-radius: @radius; padding: 0px;
}
QPushButton#signInUser:hover { background: @subtle; border-color: @borderStrong; }
QPushButton#signInUser:disabled { background: @surface; }
QLabel#userName, QLabel#userEmail { background: transparent; border: none; }
QLabel#userName { font-weight: 600; color: @text; }
QLabel#userEmail { color: @muted; font-size: 9pt; }

QFrame#sidebar, QFrame#sideSheet { background: @surface; border: none; border-right: 1px solid @border; }
QPushButton#navItem {
    text-align: left; border: none; border-left: 3px solid transparent; border-radius: 0px;
    background: transparent; color: @muted; padding: 8px 12px 8px 13px;
}
QPushButton#navItem:hover { background: @subtle; color: @text; }
QPushButton#navItem[current="true"] {
    background: @primarySoft; color: @primary; border-left: 3px solid @primary; font-weight: 600;
}
QLabel#navHeading { color: @muted; font-size: 8pt; font-weight: 600; padding: 0px 16px; }

QFrame#frameHeader { background: @surface; border: none; border-bottom: 1px solid @border; }
QLabel#headerTitle { font-size: 13pt; font-weight: 600; color: @text; }
QFrame#frameHeader QToolButton { border: 1px solid transparent; border-radius: @radiusControl; padding: 4px; background: transparent; }
QFrame#frameHeader QToolButton:hover { background: @subtle; }
QLineEdit#quickSearch { padding: 5px 8px; border-radius: @radiusControl; }
QLabel#headerUserName { font-weight: 600; color: @text; }
QLabel#headerUserRole { color: @muted; font-size: 8pt; }
QLabel#notificationCount {
    background: #dc2626; color: #ffffff; border-radius: 8px; font-size: 7pt; font-weight: 700;
}

QFrame#quickSearchPanel, QFrame#notificationsPanel {
    background: @surface; border: 1px solid @borderStrong; border-radius: @radius;
}
QLabel#panelHeading, QLabel#panelTitle, QLabel#panelEmpty, QLabel#announcementTitle, QLabel#announcementBody,
QLabel#announcementMeta { background: transparent; border: none; }
QLabel#panelHeading { color: @muted; font-size: 8pt; font-weight: 600; padding: 6px 10px 2px 10px; }
QLabel#panelTitle { font-weight: 600; color: @text; }
QLabel#panelEmpty { color: @muted; padding: 10px; }
QPushButton#quickSearchResult {
    text-align: left; border: none; border-radius: @radiusControl; background: transparent;
    color: @text; padding: 6px 10px;
}
QPushButton#quickSearchResult:hover, QPushButton#quickSearchResult:focus { background: @subtle; }
QLabel#announcementTitle { font-weight: 600; color: @text; }
QLabel#announcementBody { color: @text; }
QLabel#announcementMeta { color: @muted; font-size: 8pt; }
QFrame#sheetBackdrop { background: rgba(15, 23, 42, 110); }
)";

} // namespace

QString frameStyleSheet(bool dark)
{
    const Theme theme = Theme::load(dark);
    const QString rules = QString::fromUtf16(kRules);
    // The pattern takes the longest run of word characters, so @radiusControl is one token and not
    // @radius followed by "Control". Being static, it is built only once.
    static const QRegularExpression token(u"@(\\w+)"_s);
    QString out;
    qsizetype last = 0;
    auto it = token.globalMatch(rules);
    while (it.hasNext()) {
        const auto m = it.next();
        // Copies the text between two tokens. In "color: @text; }" the match starts at 7 and ends
        // at 12: the first 7 characters are copied, the value follows, and last becomes 12.
        out += QStringView(rules).mid(last, m.capturedStart() - last);
        // Looks the name up without its @; a name the theme lacks stays in the output as written.
        out += theme.values.value(m.captured(1), m.captured(0));
        last = m.capturedEnd();
    }
    // The rest after the last token; with no token at all, last is 0 and this copies everything.
    out += QStringView(rules).mid(last);
    return out;
}

bool darkPaletteActive(const QWidget* widget)
{
    const QPalette palette = widget ? widget->palette() : QPalette();
    // Lightness runs from 0 for black to 255 for white, so 127 counts as dark and 128 as light.
    return palette.color(QPalette::Window).lightness() < 128;
}

} // namespace kitabora
