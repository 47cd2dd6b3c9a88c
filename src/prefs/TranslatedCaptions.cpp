#include "TranslatedCaptions.h"

#include <QWidget>

#include <algorithm>

namespace {

// Space kept between a widened caption and its neighbours, in pixels.
constexpr int kGap = 3;

bool SharesALine(const QRect &a, const QRect &b)
{
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

} // namespace

void FitTranslatedCaptions(QWidget *parent, std::span<const platform::ControlTemplate> controls, int leftEdge,
                           int rightEdge)
{
    for (const platform::ControlTemplate &control : controls) {
        if (control.kind != platform::ControlKind::Label && control.kind != platform::ControlKind::CheckBox)
            continue;
        QWidget *widget = platform::DlgItem(parent, control.id);
        if (!widget || !control.text || platform::ControlText(control.text) == QString::fromUtf8(control.text))
            continue;
        const int needed = widget->sizeHint().width();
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
        room.setRight(std::max(room.right(), std::min(right, room.left() + needed - 1)));
        if (room.width() < needed)
            room.setLeft(std::min(room.left(), std::max(left, room.right() - needed + 1)));
        widget->setGeometry(room);
    }
}
