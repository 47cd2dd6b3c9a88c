#pragma once

#include "widgets/FocusMark.h"

#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

class GlowTextPreparation;

// What CTabManager and CTabManager1 share: a 30-pixel header of tabs measured from the
// page captions, and below it the page of the current tab; the other pages are moved
// to an empty rectangle. Pages are not owned (they are children, destroyed with the
// strip or by their pane). Tab reaches the strip, Left and Right choose the tab beside
// the current one, and a dotted frame marks the current tab while the strip has a
// focus that came from the keyboard. Screen readers see a list of page tabs, each
// selected by its press action. UI thread.
class CTabStrip : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 30;

    explicit CTabStrip(QWidget *parent = nullptr);
    ~CTabStrip() override;

    int Current() const { return m_current; }
    virtual int PageCount() const = 0;
    // (0, 0, right end of the last tab, 30) as of the last tab layout.
    QRect HeaderArea() const { return m_headerArea; }
    QRect PageArea() const { return rect().adjusted(0, kHeaderHeight, 0, 0); }

    // Shows the page at index under the header and hides the others, then calls
    // OnTabActivated. An index out of range does nothing.
    void Layout(int index);
    // What a click on the page's tab does: the page becomes current and is shown. A
    // page without a tab (no caption) or out of range changes nothing.
    void SelectTab(int index);
    // The page's caption (empty: the page has no tab) and its tab's rectangle as of the
    // last tab layout.
    QString TabCaption(int index) const { return PageCaption(index); }
    QRect TabRect(int index) const { return PageTabRect(index); }
    // Called after every layout with the current index.
    virtual void OnTabActivated(int index);

    // Measures the captions and gives every captioned page its tab rectangle
    // (x, 1, x + w + 20, 25); pages without a caption get no tab and keep their old
    // rectangle. Done at every paint.
    void UpdateTabRects();

protected:
    virtual QWidget *PageWidget(int index) const = 0;
    virtual QString PageCaption(int index) const = 0;
    virtual QRect PageTabRect(int index) const = 0;
    virtual void SetPageTabRect(int index, const QRect &rect) = 0;
    // Dialog pages are repainted when moved; custom window pages paint themselves.
    virtual bool RepaintMovedPages() const = 0;

    // Starts drawing a new page's caption ahead of the paint that shows it.
    void PrepareCaption(const QString &caption);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    int m_current = 0;
    KeyboardFocus m_focus;
    QRect m_headerArea{0, 0, 0, kHeaderHeight};
    std::vector<std::unique_ptr<GlowTextPreparation>> m_preparedCaptions;
};
