/*
 * Reads a palette's `@name: value;` declarations from its stylesheet resource into a Theme, which
 * then feeds both the QPalette and the shared style rules. applyTheme runs the chain: load, Fusion
 * style, palette, icons, then the stylesheet with its names filled in. Theme::load,
 * Theme::styleSheet and productMarkPath each register the resources themselves, so none depends on
 * another having run first.
 */
#include "client/widgets/theme.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QPalette>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStyleFactory>

using namespace Qt::StringLiterals;

// The resources live in a static library, so they are registered explicitly.
static void registerKitaboraResources() {
    // The macro declares a function at the scope where it is used, so this wrapper has to stay
    // outside namespace kitabora or the link fails.
    Q_INIT_RESOURCE(resources);
}

namespace kitabora {

namespace {

QString readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

QString paletteFile(bool dark) {
    return dark ? u":/kitabora/dark.qss"_s : u":/kitabora/light.qss"_s;
}

QPalette paletteOf(const Theme& t) {
    const QColor window = t.colour(u"window"_s);
    const QColor surface = t.colour(u"surface"_s);
    const QColor text = t.colour(u"text"_s);
    const QColor muted = t.colour(u"muted"_s);
    QPalette p(surface, window); // derives light, mid and dark shades from the button colour
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // Disabled widgets differ only in their text roles, which take the muted colour; the other
        // roles are the same in all three groups.
        const bool disabled = group == QPalette::Disabled;
        p.setColor(group, QPalette::Window, window);
        p.setColor(group, QPalette::Base, surface);
        p.setColor(group, QPalette::AlternateBase, t.colour(u"subtle"_s));
        p.setColor(group, QPalette::Button, surface);
        p.setColor(group, QPalette::WindowText, disabled ? muted : text);
        p.setColor(group, QPalette::Text, disabled ? muted : text);
        p.setColor(group, QPalette::ButtonText, disabled ? muted : text);
        p.setColor(group, QPalette::PlaceholderText, muted);
        p.setColor(group, QPalette::Highlight, t.colour(u"primary"_s));
        p.setColor(group, QPalette::HighlightedText, t.colour(u"primaryText"_s));
        p.setColor(group, QPalette::Link, t.colour(u"primary"_s));
        p.setColor(group, QPalette::ToolTipBase, surface);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::Mid, t.colour(u"borderStrong"_s));
    }
    return p;
}

// Desktop platforms list the system icon folders themselves; minimal ones
// (offscreen, some window managers) only know the resources, so the shared
// data folders are added before Breeze is chosen.
void useBreezeIcons(bool dark) {
    QStringList paths = QIcon::themeSearchPaths();
    const QStringList system = QStandardPaths::locateAll(
        QStandardPaths::GenericDataLocation, u"icons"_s, QStandardPaths::LocateDirectory);
    for (const QString& path : system)
        if (!paths.contains(path))
            paths.append(path);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(dark ? u"breeze-dark"_s : u"breeze"_s);
    // An icon that breeze-dark lacks is looked up in breeze.
    QIcon::setFallbackThemeName(u"breeze"_s);
}

} // namespace

QColor Theme::colour(const QString& name) const {
    // An unknown name gives an empty string and so an invalid QColor, not an error.
    return QColor(values.value(name));
}

Theme Theme::load(bool dark) {
    registerKitaboraResources();
    Theme t;
    t.dark = dark;
    // MultilineOption lets ^ match at each line start, so a declaration must begin its line.
    // "@primary: #0f766e;" is stored as "primary" → "#0f766e", and a repeated name keeps its last
    // value.
    static const QRegularExpression declaration(u"^@(\\w+):\\s*([^;]+);"_s,
                                                QRegularExpression::MultilineOption);
    auto it = declaration.globalMatch(readResource(paletteFile(dark)));
    while (it.hasNext()) {
        const auto m = it.next();
        t.values.insert(m.captured(1), m.captured(2).trimmed());
    }
    return t;
}

QString Theme::styleSheet() const {
    registerKitaboraResources();
    static const QRegularExpression comment(u"/\\*.*?\\*/"_s,
                                            QRegularExpression::DotMatchesEverythingOption);
    // Shared elements first, then the frame's own rules, which build on them.
    QString rules =
        readResource(u":/kitabora/common.qss"_s) + u'\n' + readResource(u":/kitabora/frame.qss"_s);
    // Comments go before the names are replaced, so an @name mentioned in one is never expanded.
    rules.remove(comment);
    static const QRegularExpression token(u"@(\\w+)"_s);
    QString out;
    out.reserve(rules.size());
    qsizetype last = 0;
    auto it = token.globalMatch(rules);
    while (it.hasNext()) {
        const auto m = it.next();
        out += QStringView(rules).mid(last, m.capturedStart() - last);
        // A name without a value stays in the text as written. The pattern takes the longest word,
        // so @primaryText is not read as @primary followed by "Text".
        out += values.value(m.captured(1), m.captured(0));
        last = m.capturedEnd();
    }
    // Copies what follows the last name, or the whole text when there was none.
    out += QStringView(rules).mid(last);
    return out;
}

void applyTheme(QApplication& app, bool dark) {
    const Theme theme = Theme::load(dark);
    app.setStyle(QStyleFactory::create(u"Fusion"_s));
    app.setPalette(paletteOf(theme));
    useBreezeIcons(dark);
    app.setStyleSheet(theme.styleSheet());
}

QString productMarkPath() {
    registerKitaboraResources();
    return u":/kitabora/icons/kitabora.svg"_s;
}

} // namespace kitabora
