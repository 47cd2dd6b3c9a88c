#include "TranslatedCaptions.h"

#include <QAbstractButton>
#include <QWidget>

#include <algorithm>

namespace {

// Space kept between a widened control and its neighbours, and around a button's
// caption on each side, in pixels.
constexpr int kGap = 3;

bool SharesALine(const QRect &a, const QRect &b)
{
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

// The width the control's caption needs: a button draws it centred on its face, a label
// or a check box needs its size hint (box, spacing and text).
int NeededWidth(const QWidget *widget, platform::ControlKind kind)
{
    if (kind != platform::ControlKind::PushButton)
        return widget->sizeHint().width();
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    return button ? widget->fontMetrics().horizontalAdvance(button->text()) + 2 * kGap : 0;
}

} // namespace

void FitTranslatedCaptions(QWidget *parent, std::span<const platform::ControlTemplate> controls, int leftEdge,
                           int rightEdge, bool tableTextsToo)
{
    for (const platform::ControlTemplate &control : controls) {
        const bool button = control.kind == platform::ControlKind::PushButton;
        if (!button && control.kind != platform::ControlKind::Label && control.kind != platform::ControlKind::CheckBox)
            continue;
        QWidget *widget = platform::DlgItem(parent, control.id);
        if (!widget || !control.text
            || (!tableTextsToo && platform::ControlText(control.text) == QString::fromUtf8(control.text)))
            continue;
        const int needed = NeededWidth(widget, control.kind);
        QRect room = widget->geometry();
        if (needed <= room.width())
            continue;
        int right = rightEdge;
        int left = leftEdge;
        for (const platform::ControlTemplate &other : controls) {
            const QWidget *neighbour = other.id == control.id ? nullptr : platform::DlgItem(parent, other.id);
            if (!neighbour || !SharesALine(neighbour->geometry(), room))
                continue;
            const QRect there = neighbour->geometry();
            if (there.left() > room.left())
                right = std::min(right, std::max(room.right(), there.left() - kGap));
            else
                left = std::max(left, std::min(room.left(), there.right() + kGap));
        }
        if (button) {
            // A button keeps its centre where it can: it grows evenly to both sides.
            const int extra = needed - room.width();
            room.setLeft(std::max(left, std::min(room.left(), room.left() - extra / 2)));
            room.setRight(std::min(right, std::max(room.right(), room.left() + needed - 1)));
            room.setLeft(std::max(left, std::min(room.left(), room.right() - needed + 1)));
        } else {
            // A caption reads from its left: it grows to the right first.
            room.setRight(std::max(room.right(), std::min(right, room.left() + needed - 1)));
            room.setLeft(std::min(room.left(), std::max(left, room.right() - needed + 1)));
        }
        widget->setGeometry(room);
    }
}

void FitButtonHeights(QWidget *parent, std::span<const platform::ControlTemplate> controls)
{
    for (const platform::ControlTemplate &control : controls) {
        if (control.kind != platform::ControlKind::PushButton)
            continue;
        QWidget *widget = platform::DlgItem(parent, control.id);
        if (!widget)
            continue;
        const int needed = widget->fontMetrics().height() + 2;
        QRect room = widget->geometry();
        if (needed <= room.height())
            continue;
        const int extra = needed - room.height();
        room.setTop(room.top() - extra / 2);
        room.setHeight(needed);
        widget->setGeometry(room);
    }
}
