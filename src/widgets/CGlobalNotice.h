#pragma once

#include <QFont>
#include <QWidget>

// A translucent grey box (178 of 255 opaque) with one line of large black text: the
// capture window's full-screen hint. Its owner sets the text, places, shows and hides
// it. A frameless tool window that takes no focus, UI thread.
class CGlobalNotice : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kOpacity = 178.0 / 255.0;

    explicit CGlobalNotice(QWidget *parent = nullptr);

    QString NoticeText() const { return m_text; }
    void SetNoticeText(const QString &text);
    QFont NoticeFont() const { return m_font; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QFont m_font;
};
