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

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
};
