#pragma once

#include "platform/MessageTarget.h"

#include <QDialog>
#include <QRect>

#include <memory>

class CWindowShadow;
class CXWinBar;
class QPainter;

// Base of every top-level window of the program: a frameless dialog with a one-pixel
// black border and the program's window bar along its top, which it obeys: move by
// dragging, maximise onto the desktop work area and restore, minimise, and close with
// the OK result. Restored, it carries a soft drop shadow where the display can show one. Enter and Esc are swallowed, so they neither confirm nor cancel.
// Derived windows lay out in InnerArea() and build themselves in OnInitDialog, calling
// the base first. Run modally by its owner, UI thread.
class CQDiaglog : public QDialog, public platform::MessageTarget
{
    Q_OBJECT
public:
    static constexpr int kDefaultBarHeight = 32;

    explicit CQDiaglog(QWidget *parent = nullptr);
    ~CQDiaglog() override;

    // Bits: 0 the window has a bar, 1 maximise and restore are offered, 2 minimise is
    // offered. Read at initialisation (bit 0) and by the bar whenever it lays out.
    int BarFlags() const { return m_barFlags; }
    void SetBarFlags(int flags);

    // Builds the window once (also done when it is first shown).
    void Initialise();

    virtual void LayoutFrame();
    virtual void SetBarHeight(int height);
    virtual void RestoreWindow();
    virtual void PaintFrame(QPainter &painter, const QRect &rect);

    int BarHeight() const { return m_barHeight; }
    int NormalBarHeight() const { return m_normalBarHeight; }
    // Sets the bar's height without changing the normal one (full screen uses 0).
    void SetCurrentBarHeight(int height);
    QRect WindowRect() const { return m_windowRect; }
    // The window rectangle less the border and the bar: where derived windows lay out.
    QRect InnerArea() const;
    QRect RestoreRect() const { return m_restoreRect; }
    CXWinBar *WinBar() const { return m_winBar; }
    // The window's drop shadow; null where the display cannot show one.
    CWindowShadow *Shadow() const { return m_shadow.get(); }
    bool IsMaximised() const;
    // Places the window, at its present size, in the middle of its screen's work area;
    // one taller than the work area is put at its top, so its window bar stays reachable.
    void CentreOnWorkArea();
    // Puts the restored window at a place of the derived window's choosing after
    // initialisation; a maximise then restores to where the window is at that moment.
    void PlaceWindow(const QRect &rect);

    intptr_t OnMessage(const platform::Message &message) override;

protected:
    virtual void OnInitDialog();

    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Esc was pressed somewhere in the window (and swallowed); nothing here.
    virtual void OnEscape();

private:
    void MaximiseOrRestore();
    QRect WorkArea() const;

    int m_barFlags = -1;
    int m_normalBarHeight = kDefaultBarHeight;
    int m_barHeight = kDefaultBarHeight;
    QRect m_windowRect{0, 0, 0, 0};
    CXWinBar *m_winBar = nullptr;
    std::unique_ptr<CWindowShadow> m_shadow;
    QRect m_restoreRect{0, 0, 0, 0};
    bool m_justInitialised = false;
    bool m_initialised = false;
};
