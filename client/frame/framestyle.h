#pragma once

#include <QString>

class QWidget;

namespace kitabora {

// The frame's and the picker's own rules (sidebar, header, user rows,
// alert), written with the palette's @names and expanded for one palette.
QString frameStyleSheet(bool dark);

// Whether the application palette in force is the dark one.
bool darkPaletteActive(const QWidget* widget);

} // namespace kitabora
