/*
 * Wraps an existing conduct panel in a scrollable dialog headed by the student's details. The
 * heading is composed once from the panel's student, while studentId() asks the panel each time.
 */
#include "client/screens/welfare/conductstudentdialog.h"

#include "client/screens/welfare/studentconductpanel.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

namespace kitabora {

ConductStudentDialog::ConductStudentDialog(StudentConductPanel* panel, QWidget* parent)
    : QDialog(parent)
    , m_panel(panel) {
    // The panel is read at once, so it must not be null.
    const Student& s = panel->student();
    setObjectName(u"conductStudentDialog"_s);
    setWindowTitle(s.name);
    resize(920, 720);

    auto* title = new QLabel;
    title->setObjectName(u"cardTitle"_s);
    title->setTextFormat(Qt::RichText);
    const QString muted = palette().color(QPalette::PlaceholderText).name();
    // The label is rich text, so the name, stream and admission number are escaped to show "<" or
    // "&" literally. arg() applies to the span literal alone, so a "%1" inside a name is left
    // untouched.
    title->setText(s.name.toHtmlEscaped() +
                   u"&nbsp;&nbsp;<span style=\"color:%1; font-weight:400\">"_s.arg(muted) +
                   QString(s.stream + u" · "_s + s.admissionNo).toHtmlEscaped() + u"</span>"_s);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"conductStudentScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(0, 0, 8, 0);
    // Adding the panel to this layout puts it in the dialog's widget tree, so it is destroyed with
    // the dialog.
    innerLayout->addWidget(panel);
    scroll->setWidget(inner);

    auto* close = new QPushButton(u"Close"_s);
    close->setObjectName(u"closeStudentDialog"_s);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(close);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 16);
    column->setSpacing(16);
    column->addWidget(title);
    column->addWidget(scroll, 1);
    column->addLayout(buttons);
}

QString ConductStudentDialog::studentId() const {
    return m_panel->student().id;
}

} // namespace kitabora
