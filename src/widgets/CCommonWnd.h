#pragma once

#include <QColor>
#include <QWidget>

class QPainter;
class QScrollBar;

// Base of the program's custom child windows (tab pages, the thumbnail strip). An
// owner-painted window is never erased and paints double-buffered: FillBackground then
// DrawContent over the whole client rectangle. Others are erased with the palette and
// paint their own way.
//
// A window made with kHScroll or kVScroll has scroll bars of its own along its bottom
// and right edges, outside its client rectangle. Like a desktop window's scroll bars
// they do not move by themselves: a click, a drag or a key on a bar becomes a
// ScrollRequest to OnScroll, and the window sets the position it wants with
// SetScrollPos. A bar whose range is empty (minimum equals maximum) is hidden, and the
// client rectangle grows into its place. UI thread.
class CCommonWnd : public QWidget
{
    Q_OBJECT
public:
    // Bits of the style given to Create.
    static constexpr int kVisible = 1 << 0;
    static constexpr int kHScroll = 1 << 1;
    static constexpr int kVScroll = 1 << 2;

    // What the user asked of a scroll bar.
    enum class ScrollRequest { LineUp, LineDown, PageUp, PageDown, ThumbTrack, ThumbPosition, Top, Bottom, EndScroll };

    // Where a request moves a scroll position in minimum..maximum: a line is lineStep,
    // a page nothing, the thumb where it was dragged; kept in range.
    static int ScrollTarget(ScrollRequest request, int pos, int minimum, int maximum, int trackPosition, int lineStep);

    explicit CCommonWnd(QWidget *parent = nullptr);

    // Makes the window a child of parent with the given text, control number and style
    // bits: shown with kVisible, with a horizontal or vertical scroll bar with kHScroll
    // or kVScroll (each with an empty range until one is set). False without a parent.
    virtual bool Create(const QString &text, QWidget *parent, int id, int style = kVisible);
    virtual bool IsOwnerPainted() const { return m_ownerPainted; }
    virtual void FillBackground(QPainter &painter, const QRect &rect);
    virtual void DrawContent(QPainter &painter, const QRect &rect);

    QColor BackgroundColour() const { return m_background; }
    void SetBackgroundColour(const QColor &colour) { m_background = colour; }

    // The window less its visible scroll bars, in window coordinates.
    QRect ClientRect() const;

    // The scroll bar of that orientation, or null when the window was made without it.
    QScrollBar *ScrollBar(Qt::Orientation orientation) const;
    // Sets the range (the position is clamped into it); an empty range hides the bar.
    void SetScrollRange(Qt::Orientation orientation, int minimum, int maximum);
    // The page the bar's thumb stands for (its length), in range units.
    void SetScrollPage(Qt::Orientation orientation, int page);
    // Sets the position, clamped into the range.
    void SetScrollPos(Qt::Orientation orientation, int position);
    int ScrollPos(Qt::Orientation orientation) const;
    int ScrollMin(Qt::Orientation orientation) const;
    int ScrollMax(Qt::Orientation orientation) const;

protected:
    void SetOwnerPainted(bool ownerPainted);
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A request from a scroll bar; trackPosition is where the thumb was dragged to
    // (ThumbTrack and ThumbPosition). Nothing moves unless the window sets a position.
    virtual void OnScroll(Qt::Orientation orientation, ScrollRequest request, int trackPosition);

private:
    void MakeScrollBar(Qt::Orientation orientation);
    void OnBarAction(Qt::Orientation orientation, int action);
    void LayoutScrollBars();

    QColor m_background = Qt::white;
    bool m_ownerPainted = false;
    QScrollBar *m_hScroll = nullptr;
    QScrollBar *m_vScroll = nullptr;
};
