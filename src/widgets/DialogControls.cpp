/*
 * Builds a dialog's child controls from a template table, mapping each rectangle from dialog units
 * to pixels. The unit and font helpers hold the fixed sizes that go with such tables. Naming by
 * label finds both controls by id, so it has to run after they are created.
 */
#include "DialogControls.h"

#include "CRichButton.h"
#include "WidgetColours.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>

platform::DialogUnits ProgramDialogUnits()
{
    return platform::DialogUnits(6, 13);
}

QFont ProgramDialogFont(const QFont &desktopFont)
{
    QFont font = desktopFont;
    font.setPixelSize(11);
    return font;
}

void CreateDialogControls(QWidget *parent, std::span<const platform::ControlTemplate> controls,
                          const platform::DialogUnits &units)
{
    for (const platform::ControlTemplate &control : controls) {
        QWidget *widget = nullptr;
        if (control.kind == platform::ControlKind::PushButton) {
            auto *button = new CRichButton(platform::ControlText(control.text), parent);
            button->SetColours(QColor::fromRgb(colours::kHighlightBox), QColor::fromRgb(colours::kButtonPressed));
            button->setAutoDefault(false);
            // CreateControl gets the whole template, but this button is made by hand, so its id is
            // set here for later lookups by id.
            platform::SetDlgItemId(button, control.id);
            widget = button;
        } else {
            widget = platform::CreateControl(parent, control);
        }
        if (auto *button = qobject_cast<QAbstractButton *>(widget))
            button->setAccessibleName(button->text());
        widget->setGeometry(units.Map(QRect(control.x, control.y, control.width, control.height)));
        // A window that builds itself while it is being shown gets its controls shown too,
        // as those made before showing it are.
        if (parent->isVisible())
            widget->show();
    }
}

QString AccessibleLabelText(const QString &label)
{
    // Look-around keeps the Han characters out of the match, so one can border two gaps: 甲 乙 丙
    // becomes 甲乙丙.
    static const QRegularExpression spread(QStringLiteral("(?<=\\p{Han})\\s+(?=\\p{Han})"));
    return label.simplified().remove(spread);
}

void NameByLabel(const QWidget *dialog, int id, int labelId)
{
    QWidget *control = platform::DlgItem(dialog, id);
    const auto *label = platform::DlgItemAs<QLabel>(dialog, labelId);
    if (control && label)
        control->setAccessibleName(AccessibleLabelText(label->text()));
}

void GiveLightBackground(QWidget *control)
{
    if (!control)
        return;
    QPalette palette = control->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(colours::kGradientLight));
    control->setPalette(palette);
    // Without this a plain child widget leaves its background unpainted, and the palette colour
    // would not show.
    control->setAutoFillBackground(true);
}
