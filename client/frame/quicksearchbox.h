#pragma once

#include <QLineEdit>
#include <QPointer>

class QFrame;
class QVBoxLayout;

namespace kitabora {

struct AppContext;

// The header's search box. Its results drop down in a panel laid over
// `overlayHost` (the frame), so typing never leaves the box.
class QuickSearchBox : public QLineEdit {
    Q_OBJECT
public:
    QuickSearchBox(AppContext& context, QWidget* overlayHost, QWidget* parent = nullptr);
    ~QuickSearchBox() override;

    QFrame* panel() const { return m_panel; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void placePanel();
    void choose(const QString& path);
    void addHeading(const QString& text);
    void addResult(const QString& text, const QString& path);
    void addRow(QWidget* row);

    AppContext& m_context;
    QPointer<QWidget> m_overlayHost;
    QPointer<QFrame> m_panel;
    QVBoxLayout* m_rows = nullptr;
};

} // namespace kitabora
