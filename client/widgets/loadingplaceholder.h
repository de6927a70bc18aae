#pragma once

#include <QWidget>

namespace kitabora {

// What a section shows while its data is loading: a short bar a third of
// the width, then two full-width blocks three times as tall, pulsing grey.
// Marked busy for assistive technology through its description.
class LoadingPlaceholder : public QWidget {
    Q_OBJECT
public:
    explicit LoadingPlaceholder(const QString& assistiveLabel = {}, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    qreal pulse() const { return m_pulse; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int m_timer = 0;
    int m_phase = 0;
    qreal m_pulse = 1.0;
};

} // namespace kitabora
