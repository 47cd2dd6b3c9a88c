#pragma once

#include "platform/MessageTarget.h"

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <memory>

class CDSButton;
class GlowTextPreparation;

// The window bar along the top of every framed top-level window: a light-dark-light
// gradient with the title in glowing white, and minimise, maximise or restore, and
// close buttons. It turns its buttons, drags and double clicks into
// msg::kWinBarAction requests to its parent window, which carries them out; the
// window tells it back whether it is maximised. Child of its window, UI thread.
class CXWinBar : public QWidget, public platform::MessageTarget
{
    Q_OBJECT
public:
    // Requests, the wparam of msg::kWinBarAction.
    enum Action { kActionMove = 2, kActionMaximiseRestore = 3, kActionClose = 4, kActionMinimise = 5 };
    // Control numbers of the buttons.
    enum ButtonId { kRestoreId = 12345, kMinimiseId = 12346, kCloseId = 12347, kMaximiseId = 12348 };
    // Bits of the window's bar flags.
    static constexpr int kFlagHasBar = 1 << 0;
    static constexpr int kFlagMaximise = 1 << 1;
    static constexpr int kFlagMinimise = 1 << 2;

    // barFlags are the window's bar flags (-1 offers every button); the window hands
    // on every change through SetBarFlags.
    CXWinBar(int barFlags, QWidget *parent);
    ~CXWinBar() override;

    int BarFlags() const { return m_barFlags; }
    // Takes the window's new bar flags; the buttons follow.
    void SetBarFlags(int barFlags);

    QString Title() const { return m_title; }
    void SetTitle(const QString &title);
    bool IsMaximised() const { return m_maximised; }
    // The window's way to say it is maximised or restored; the buttons follow.
    void SetMaximised(bool maximised);
    // Shows and hides the buttons after the window flags and the maximised state.
    void UpdateButtons();
    CDSButton *Button(int id) const;
    // The pointer's offset from the press point during the latest drag step.
    QPoint DragOffset() const { return m_dragOffset; }

    intptr_t OnMessage(const platform::Message &message) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void LayoutButtons();
    void Request(int action);

    int m_barFlags;
    CDSButton *m_restore = nullptr;
    CDSButton *m_minimise = nullptr;
    CDSButton *m_close = nullptr;
    CDSButton *m_maximise = nullptr;
    QString m_title;
    std::unique_ptr<GlowTextPreparation> m_preparedTitle; // the title drawn ahead of the first paint
    bool m_maximised = false;
    bool m_dragging = false;
    bool m_systemMoveTried = false;
    QPoint m_pressPoint;
    QPoint m_dragOffset;
};
