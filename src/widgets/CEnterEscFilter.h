#pragma once

#include <QObject>

class QWidget;

// Swallows Enter and Esc for one widget and every control inside it, however deep and
// whenever added, before the focused control acts on them: they neither confirm nor
// cancel (EscapeSwallowed tells the guarded window, which may give Esc a meaning of its
// own). Multi-line editors keep Enter for new lines, and the program's own picture
// buttons take it as a press. Controls in other windows (a
// dialog run by the guarded one) are left alone. A child of the guarded widget, UI
// thread.
class CEnterEscFilter : public QObject
{
    Q_OBJECT
public:
    // A widget with this property set (a picture button of the program's own) is given
    // Enter to press it.
    static constexpr const char *kPressesOnEnter = "tervioPressesOnEnter";

    explicit CEnterEscFilter(QWidget *guarded);

signals:
    void EscapeSwallowed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Watch(QObject *object);

    QWidget *m_guarded;
};
