#pragma once

#include <QFont>
#include <QRect>

#include <span>

class QWidget;

namespace platform {

// Dialogs are laid out from tables of controls in dialog units, as a reader of the
// window descriptions expects; controls are then found again by their number.

enum class ControlKind {
    PushButton,
    DefPushButton,
    Label,
    Edit,
    MultiLineEdit,
    ComboBox,     // drop-down list
    CheckBox,
    RadioButton,
    GroupBox,
    Slider,
    ListBox,
    ListView,     // report-mode list (QTreeWidget without decoration)
    TreeView,
    Custom,       // a plain QWidget placeholder that a window replaces or fills
};

struct ControlTemplate
{
    int id;
    ControlKind kind;
    const char *text; // UTF-8, marked QT_TRANSLATE_NOOP("Dialog", ...) when the user reads it
    int x, y, width, height; // dialog units
};

// Converts dialog units to pixels with the average character size of a font: a
// horizontal unit is a quarter of the average character width, a vertical unit an
// eighth of the character height.
class DialogUnits
{
public:
    explicit DialogUnits(const QFont &font);
    DialogUnits(int baseUnitX, int baseUnitY) : m_baseX(baseUnitX), m_baseY(baseUnitY) {}

    int MapX(int units) const { return (units * m_baseX + 2) / 4; }
    int MapY(int units) const { return (units * m_baseY + 4) / 8; }
    QRect Map(const QRect &units) const;
    int BaseUnitX() const { return m_baseX; }
    int BaseUnitY() const { return m_baseY; }

private:
    int m_baseX;
    int m_baseY;
};

// A table's caption in the interface's language (the translation of the "Dialog" texts).
QString ControlText(const char *text);

// Creates each control of the table as a child of parent, placed in pixels.
void CreateControls(QWidget *parent, std::span<const ControlTemplate> controls, const DialogUnits &units);
// Creates one control (not placed); its number is recorded so DlgItem finds it.
QWidget *CreateControl(QWidget *parent, const ControlTemplate &control);
// Marks any widget with a control number.
void SetDlgItemId(QWidget *widget, int id);
int DlgItemId(const QWidget *widget);
// The child (at any depth) with that control number, or null.
QWidget *DlgItem(const QWidget *dialog, int id);
template <class T> T *DlgItemAs(const QWidget *dialog, int id)
{
    return qobject_cast<T *>(DlgItem(dialog, id));
}

} // namespace platform
