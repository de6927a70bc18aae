/*
 * Fills a page with a single message that names the requested screen and says it is not available.
 */
#include "client/screens/placeholder/placeholderscreen.h"

#include "client/widgets/emptystate.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace kitabora {

PlaceholderScreen::PlaceholderScreen(const QString& pageLabel, QWidget* parent)
    : QWidget(parent) {
    setObjectName(u"placeholderScreen"_s);
    auto* layout = new QVBoxLayout(this);
    // One part of the spare height goes above and two below, so the message sits higher than the
    // middle.
    layout->addStretch(1);
    layout->addWidget(new EmptyState(
        QIcon::fromTheme(u"run-build"_s, QIcon::fromTheme(u"go-home"_s)), pageLabel,
        u"This page is not available in this version of Kitabora."_s, nullptr, this));
    layout->addStretch(2);
}

} // namespace kitabora
