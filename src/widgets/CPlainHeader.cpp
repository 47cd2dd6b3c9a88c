/*
 * Takes over two steps of QHeaderView: sectionSizeFromContents measures a section and reserves
 * room for the padding, and paintSection draws it in parts so that the padding insets the caption
 * but not the face. Both read m_textPadding, so measured and painted widths agree.
 */
#include "CPlainHeader.h"

#include <QPainter>
#include <QStyle>

#include <QStyleOptionHeader>
#include <algorithm>

CPlainHeader::CPlainHeader(Qt::Orientation orientation, QWidget *parent) : QHeaderView(orientation, parent)
{
    // Measuring in the regular font holds only while no section is drawn highlighted in bold.
    setHighlightSections(false);
}

void CPlainHeader::SetTextPadding(int pixels)
{
    m_textPadding = std::max(pixels, 0);
    // This only repaints; sections that already have a size are not measured again here.
    viewport()->update();
}

void CPlainHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (m_textPadding == 0 || !rect.isValid()) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The section's face over its whole width; its caption and arrow inset.
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    initStyleOptionForIndex(&option, logicalIndex);
    option.rect = rect;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    QStyleOptionHeaderV2 inner = option;
    inner.rect = rect.adjusted(m_textPadding, 0, -m_textPadding, 0);
    style()->drawControl(QStyle::CE_HeaderLabel, &inner, painter, this);
    if (option.sortIndicator != QStyleOptionHeader::None) {
        QStyleOptionHeaderV2 arrow = inner;
        // The arrow's place is worked out from the inset rectangle, so it moves inwards together
        // with the caption.
        arrow.rect = style()->subElementRect(QStyle::SE_HeaderArrow, &inner, this);
        style()->drawPrimitive(QStyle::PE_IndicatorHeaderArrow, &arrow, painter, this);
    }
}

QSize CPlainHeader::sectionSizeFromContents(int logicalIndex) const
{
    if (!model())
        return {};
    const QVariant hint = model()->headerData(logicalIndex, orientation(), Qt::SizeHintRole);
    // A size given by the model is final: neither padding nor arrow room is added to it.
    if (hint.isValid())
        return hint.toSize();
    ensurePolished();
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.section = logicalIndex;
    option.text = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
    const QVariant font = model()->headerData(logicalIndex, orientation(), Qt::FontRole);
    option.fontMetrics = font.canConvert<QFont>() ? QFontMetrics(font.value<QFont>()) : fontMetrics();
    const QVariant decoration = model()->headerData(logicalIndex, orientation(), Qt::DecorationRole);
    option.icon = decoration.value<QIcon>();
    if (option.icon.isNull())
        option.icon = decoration.value<QPixmap>();
    if (isSortIndicatorShown())
        option.sortIndicator = QStyleOptionHeader::SortDown;
    QSize size = style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this);
    size.rwidth() += 2 * m_textPadding;
    if (isSortIndicatorShown()) {
        // Room for the arrow beside the caption, as Qt's own measure leaves.
        const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, &option, this);
        // The section's height serves as the arrow's width in a horizontal header: a height of 20
        // and a margin of 4 add 24 pixels.
        if (orientation() == Qt::Horizontal)
            size.rwidth() += size.height() + margin;
        else
            size.rheight() += size.width() + margin;
    }
    return size;
}
