#pragma once

#include <QHeaderView>

// A header whose sections are measured in the font they are drawn in. Qt measures every
// caption in bold in case its section is ever highlighted; these headers never
// highlight one, and measuring in bold opens a second face (for CJK a large font
// collection) before the first paint only to size captions drawn in the regular one.
// Owned by its view; UI thread.
class CPlainHeader : public QHeaderView
{
public:
    explicit CPlainHeader(Qt::Orientation orientation, QWidget *parent = nullptr);

    // Pixels kept clear between a caption and each edge of its section beyond the
    // style's own margin, so that a right-aligned caption and a left-aligned one beside
    // it do not read as one word. 0 (the default) paints as Qt does.
    void SetTextPadding(int pixels);
    int TextPadding() const { return m_textPadding; }

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    int m_textPadding = 0;
};
