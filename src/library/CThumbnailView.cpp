/*
 * Shows the strip of thumbnails and handles its selection, scrolling and deletion. m_cells holds
 * the pictures and the selection, while the thumbnails functions turn a cell index and the scroll
 * position into places on screen, and back for the mouse. Keyboard and accessibility selection
 * goes through SelectCell, mouse selection straight to ChooseCell, and both end in the same
 * repaint and announcement. Any change to the number of cells or the height must be followed by
 * UpdateScrollRange. Opening a picture is left to the parent, which is sent a message with the
 * path.
 */
#include "CThumbnailView.h"

#include "AccessibleThumbnails.h"
#include "explorer/FreedesktopTrash.h"
#include "imagekit/Picture.h"
#include "platform/MessageTarget.h"
#include "platform/Messages.h"
#include "widgets/CEnterEscFilter.h"
#include "widgets/FontMetricsUtil.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

Q_LOGGING_CATEGORY(lcThumbnails, "tervio.library.thumbnails", QtWarningMsg)

namespace {

const QColor kFrameColour(0, 0, 0);
const QColor kSelectedFrameColour(255, 0, 0);
const QColor kLabelColour(0, 0, 0);
const QColor kSelectedLabelColour(100, 100, 255);
constexpr int kLabelFontHeight = 16;

// The picture goes to the desktop's trash, where the user can still get it back. False,
// with the reason, when the file is still there afterwards; a file already gone, or a
// folder that took its name, counts as thrown away (a folder is never thrown away here).
bool MoveFileToTrash(const QString &path, QString *error)
{
    const QFileInfo info(path);
    // isFile follows links, so a link whose target is missing or is a folder gets past this test
    // only through isSymLink.
    if (!info.isFile() && !info.isSymLink()) {
        if (info.exists())
            qCWarning(lcThumbnails) << "not deleting" << path << ": not a file";
        return true;
    }
    const explorer::TrashOutcome outcome = explorer::MoveToTrash(path);
    if (!outcome.ok) {
        qCWarning(lcThumbnails) << "could not move" << path << "to the trash:" << outcome.error;
        *error = outcome.error;
    }
    return outcome.ok;
}

} // namespace

CThumbnailView::CThumbnailView(QWidget *parent)
    : CCommonWnd(parent),
      m_labelFont(FontForCellHeight(QStringLiteral("宋体"), kLabelFontHeight)),
      m_selectedLabelFont(FontForCellHeight(QStringLiteral("宋体"), kLabelFontHeight))
{
    SetOwnerPainted(true);
    SetBackgroundColour(Qt::white);
    InstallAccessibleThumbnails();
    setAccessibleName(tr("缩略图"));
    // Tab focus only: a click selects a picture without taking the keyboard from the control that
    // has it.
    setFocusPolicy(Qt::TabFocus);
    setProperty(CEnterEscFilter::kPressesOnEnter, true);
    UpdateAccessibleDescription();
}

void CThumbnailView::AddCell(const imagekit::Picture &picture, const QString &path)
{
    m_cells.Add(picture, path);
    // The limit is worked out from the cell count, so the cell has to be added first.
    UpdateScrollRange();
    update();
    UpdateAccessibleDescription();
}

void CThumbnailView::DeleteSelected()
{
    const int selected = m_cells.SelectedIndex();
    if (selected < 0)
        return;
    // A photograph that stays on the disk stays in the strip, and the user is told why.
    const QString path = m_cells.Cells()[size_t(selected)].path;
    QString error;
    if (!MoveFileToTrash(path, &error)) {
        QMessageBox box(QMessageBox::Warning, tr("无法删除"),
                        tr("“%1”未能移到回收站，仍保留在原处。").arg(QFileInfo(path).fileName()),
                        QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("PictureNotDeleted"));
        box.setInformativeText(error);
        box.exec();
        return;
    }
    // From here the file is gone from its place, so the cell may go too. The range and the
    // description are both worked out from the reduced count and must come after this.
    std::optional<CELLPIC> cell = m_cells.TakeSelected();
    cell.reset();
    update();
    UpdateScrollRange();
    UpdateAccessibleDescription();
}

// Fits the scroll range to the cell count and the visible height. Shortening the range can move
// the position, which is why it is compared before and after.
void CThumbnailView::UpdateScrollRange()
{
    const int before = Position();
    SetScrollRange(Qt::Vertical, 0, thumbnails::ScrollLimit(m_cells.Count(), ClientRect().height()));
    if (Position() != before)
        update(); // a shorter range has pulled the position back
}

QString CThumbnailView::CellName(int index) const
{
    // The bounds are tested before the cell is touched, so an index left over from before a
    // deletion gives an empty name.
    return index >= 0 && index < m_cells.Count() ? m_cells.Cells()[size_t(index)].name : QString();
}

bool CThumbnailView::IsCellSelected(int index) const
{
    return index >= 0 && index < m_cells.Count() && m_cells.Cells()[size_t(index)].selected;
}

QRect CThumbnailView::CellRect(int index) const
{
    // Depends on the current scroll position, so the result holds only until the next scroll.
    return thumbnails::CellSquare(index, Position());
}

// Scrolls just far enough to show the whole cell, and not at all when it is already in view. A
// square whose top is at -30 in a client area starting at 0 lowers the position by 30 plus
// kTopMargin. One whose bottom is at 450 where the client area ends at 400 raises it by 50 plus
// the gap between cells, so that the label band shows as well.
void CThumbnailView::ScrollIntoSight(int index)
{
    if (index < 0 || index >= m_cells.Count())
        return;
    const QRect square = CellRect(index);
    const QRect client = ClientRect();
    int target = Position();
    if (square.top() < client.top())
        target += square.top() - client.top() - thumbnails::kTopMargin;
    else if (square.bottom() + thumbnails::kCellPitch - thumbnails::kThumbnailSize > client.bottom())
        target += square.bottom() + thumbnails::kCellPitch - thumbnails::kThumbnailSize - client.bottom();
    // The margin or the gap can carry the target past either end of the range.
    target = std::clamp(target, ScrollMin(Qt::Vertical), ScrollMax(Qt::Vertical));
    if (target != Position()) {
        SetScrollPos(Qt::Vertical, target);
        update();
    }
}

void CThumbnailView::keyPressEvent(QKeyEvent *event)
{
    const int count = m_cells.Count();
    const int selected = m_cells.SelectedIndex();
    // A placeholder: each key that reaches SelectCell below has set its own target, and the others
    // return first.
    int target = -2;
    switch (event->key()) {
    case Qt::Key_Up: target = selected < 0 ? 0 : std::max(selected - 1, 0); break;
    // With nothing selected, Up and Down both start at the first picture. Otherwise they stop at
    // the ends and do not wrap round.
    case Qt::Key_Down: target = selected < 0 ? 0 : std::min(selected + 1, count - 1); break;
    case Qt::Key_Home: target = 0; break;
    case Qt::Key_End: target = count - 1; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (selected >= 0) {
            const QString path = m_cells.Cells()[size_t(selected)].path;
            platform::SendMessage(dynamic_cast<platform::MessageTarget *>(parentWidget()), msg::kThumbnailOpened, 0, 0,
                                  path);
        }
        event->accept();
        return;
    default: CCommonWnd::keyPressEvent(event); return;
    }
    // In an empty strip End gives -1 and the other keys 0, neither of which is a cell.
    if (count > 0)
        SelectCell(target);
    // Accepted even when the strip is empty, so these keys do not travel on to the parent.
    event->accept();
}

void CThumbnailView::focusInEvent(QFocusEvent *event)
{
    // The reason for the focus is kept for DrawContent, which marks it only when it came from the
    // keyboard. The repaint here and in focusOutEvent draws or removes that mark.
    m_focus.FocusIn(event->reason());
    CCommonWnd::focusInEvent(event);
    update();
}

void CThumbnailView::focusOutEvent(QFocusEvent *event)
{
    m_focus.FocusOut();
    CCommonWnd::focusOutEvent(event);
    update();
}

// For selection that does not come from the mouse, where the cell may be out of sight. Scrolling
// comes first so that ChooseCell works out its repaint bands from the final position.
void CThumbnailView::SelectCell(int index)
{
    ScrollIntoSight(index);
    ChooseCell(index);
}

// Selects without scrolling, as the mouse needs: a strip that moved on the first press could put
// another picture under the second press of a double click.
void CThumbnailView::ChooseCell(int index)
{
    const std::vector<int> changed = m_cells.Select(index);
    for (int i : changed) {
        // The label changes colour with the frame, so its band is repainted too.
        const QRect square = thumbnails::CellSquare(i, Position());
        update(QRect(0, square.top(), width(), thumbnails::kCellPitch));
    }
    // Choosing the picture that is already selected changes nothing, so nothing is announced
    // again.
    if (!changed.empty()) {
        UpdateAccessibleDescription();
        const int selected = m_cells.SelectedIndex();
        if (selected >= 0 && QAccessible::isActive()) {
            QAccessibleEvent event(this, QAccessible::Selection);
            // The cell index serves as the child number because the accessible list puts its
            // pictures before its child widgets.
            event.setChild(selected);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void CThumbnailView::UpdateAccessibleDescription()
{
    const int selected = m_cells.SelectedIndex();
    QString description = tr("%1 张图片").arg(m_cells.Count());
    if (selected >= 0)
        description += tr("，已选中 %1").arg(m_cells.Cells()[size_t(selected)].name);
    setAccessibleDescription(description);
}

void CThumbnailView::DrawContent(QPainter &painter, const QRect &rect)
{
    // FillBackground has made it white.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(kFrameColour);
    // A one-pixel outline covers one pixel more than the rectangle's size, so a 200 pixel wide
    // area is drawn as 199 to keep the right and bottom edges inside it.
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setBackgroundMode(Qt::TransparentMode);

    // Either font may be used for a cell, so the taller one decides how far below its square a
    // cell can still draw.
    const int labelHeight = std::max(QFontMetrics(m_labelFont).height(), QFontMetrics(m_selectedLabelFont).height());
    const int pos = Position();
    const std::vector<CELLPIC> &cells = m_cells.Cells();
    for (int i = 0; i < int(cells.size()); ++i) {
        const CELLPIC &cell = cells[size_t(i)];
        const QRect square = thumbnails::CellSquare(i, pos);
        // Cells out of sight would draw nothing; a long strip need not be walked pixel by pixel.
        if (square.top() > rect.bottom() || square.top() + thumbnails::kThumbnailSize + labelHeight < rect.top())
            continue;
        const QImage &thumbnail = cell.thumbnail.View();
        if (!thumbnail.isNull()) {
            painter.drawImage(square.topLeft(), thumbnail);
            if (cell.selected) {
                painter.setPen(kSelectedFrameColour);
                // The frame follows the thumbnail's own size, which need not fill the square.
                painter.drawRect(QRect(square.topLeft(), thumbnail.size()).adjusted(0, 0, -1, -1));
            }
        }
        if (m_showLabels) {
            const QFont &font = cell.selected ? m_selectedLabelFont : m_labelFont;
            const QPoint origin = thumbnails::LabelOrigin(i, pos);
            painter.setFont(font);
            painter.setPen(cell.selected ? kSelectedLabelColour : kLabelColour);
            // drawText wants the baseline, while the origin is used as the top of the text. With a
            // top of 100 and an ascent of 14 the baseline is at 114.
            painter.drawText(origin.x(), origin.y() + QFontMetrics(font).ascent(), cell.name);
        }
    }
    // Drawn last so that no thumbnail or label covers it. Without a selection the mark goes round
    // the whole strip.
    if (hasFocus() && m_focus.FromKeyboard()) {
        const int selected = m_cells.SelectedIndex();
        const QRect marked = selected >= 0 ? CellRect(selected).adjusted(-3, -3, 3, 3) : ClientRect().adjusted(1, 1, -1, -1);
        DrawFocusMark(painter, marked, QColor(60, 60, 120));
    }
}

void CThumbnailView::OnScroll(Qt::Orientation orientation, ScrollRequest request, int trackPosition)
{
    if (orientation == Qt::Vertical) {
        const int pos = Position();
        const int target
            = thumbnails::ScrollTarget(request, pos, ScrollMin(Qt::Vertical), ScrollMax(Qt::Vertical), trackPosition);
        // A request that leads nowhere, such as one more line at the end of the strip, costs no
        // repaint.
        if (target != pos) {
            SetScrollPos(Qt::Vertical, target);
            update();
        }
    }
    CCommonWnd::OnScroll(orientation, request, trackPosition);
}

void CThumbnailView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        ChooseCell(thumbnails::CellAt(event->position().toPoint(), m_cells.Count(), Position()));
    CCommonWnd::mousePressEvent(event);
}

void CThumbnailView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const int index = thumbnails::CellAt(event->position().toPoint(), m_cells.Count(), Position());
        if (index >= 0) {
            // A copy: whoever opens the picture may change the strip meanwhile.
            const QString path = m_cells.Cells()[size_t(index)].path;
            platform::SendMessage(dynamic_cast<platform::MessageTarget *>(parentWidget()), msg::kThumbnailOpened, 0, 0, path);
        }
        ChooseCell(index);
    }
    CCommonWnd::mouseDoubleClickEvent(event);
}

void CThumbnailView::wheelEvent(QWheelEvent *event)
{
    const QPoint delta = event->angleDelta();
    // Tilting the wheel moves the strip a line per report, up for a tilt to the right.
    // Qt counts a tilt to the left as positive.
    if (delta.x() != 0)
        OnScroll(Qt::Vertical, delta.x() < 0 ? ScrollRequest::LineUp : ScrollRequest::LineDown, 0);
    // The ordinary wheel scrolls the strip as it does any list on the desktop, by the
    // desktop's lines per notch.
    if (delta.y() != 0) {
        // The sign gives the direction: a result of -3 sends three LineDown requests, through the
        // same OnScroll that the tilt uses.
        const int lines = m_wheel.Add(delta.y(), QApplication::wheelScrollLines());
        for (int i = 0; i < std::abs(lines); ++i)
            OnScroll(Qt::Vertical, lines > 0 ? ScrollRequest::LineUp : ScrollRequest::LineDown, 0);
    }
    event->accept();
}

void CThumbnailView::resizeEvent(QResizeEvent *event)
{
    CCommonWnd::resizeEvent(event);
    // A taller view shows more of the strip and so needs a shorter range, which may pull the
    // position back.
    UpdateScrollRange();
}
