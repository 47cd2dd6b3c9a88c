#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// Base of the program's custom child windows (tab pages, the thumbnail strip). An
// owner-painted window is never erased and paints double-buffered: FillBackground then
// DrawContent over the whole client rectangle. Others are erased with the palette and
// paint their own way. UI thread.
class CCommonWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CCommonWnd(QWidget *parent = nullptr);

    // Makes the window a child of parent with the given text and control number; it
    // is shown when visible is true. False without a parent.
    virtual bool Create(const QString &text, QWidget *parent, int id, bool visible = true);
    virtual bool IsOwnerPainted() const { return m_ownerPainted; }
    virtual void FillBackground(QPainter &painter, const QRect &rect);
    virtual void DrawContent(QPainter &painter, const QRect &rect);

    QColor BackgroundColour() const { return m_background; }
    void SetBackgroundColour(const QColor &colour) { m_background = colour; }

protected:
    void SetOwnerPainted(bool ownerPainted);
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_background = Qt::white;
    bool m_ownerPainted = false;
};
