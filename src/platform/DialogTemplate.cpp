/*
 * Turns tables of control descriptions into child widgets and finds them again by number.
 * CreateControls passes each entry through CreateControl, which builds the widget and tags it
 * through SetDlgItemId, and then places it with DialogUnits::Map. The number is kept twice on the
 * widget: as a property that DlgItemId reads back, and inside the object name that DlgItem
 * searches for.
 */
#include "DialogTemplate.h"

#include <QCoreApplication>

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTreeWidget>

namespace platform {

namespace {
const char *const kIdProperty = "dlgItemId";

QString ObjectNameFor(int id)
{
    return QStringLiteral("dlgItem_%1").arg(id);
}
} // namespace

DialogUnits::DialogUnits(const QFont &font)
{
    const QFontMetrics metrics(font);
    static const QString sample = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const int width = metrics.horizontalAdvance(sample);
    // Halves the width per letter pair, rounding up: a sample 390 pixels wide gives 390 / 26 = 15,
    // then (15 + 1) / 2 = 8. The minimum of 1 keeps controls from collapsing to nothing.
    m_baseX = qMax(1, (width / 26 + 1) / 2);
    m_baseY = qMax(1, metrics.height());
}

QRect DialogUnits::Map(const QRect &units) const
{
    const int left = MapX(units.x());
    const int top = MapY(units.y());
    // Maps both edges and subtracts, so neighbours meet without gaps or overlaps. With a base of
    // 7, x = 2 and width 1 run from pixel 4 to 5, where a control at x = 3 starts; mapping the
    // width alone would give 2.
    return QRect(left, top, MapX(units.x() + units.width()) - left, MapY(units.y() + units.height()) - top);
}

void SetDlgItemId(QWidget *widget, int id)
{
    if (!widget)
        return;
    widget->setProperty(kIdProperty, id);
    // DlgItem depends on this name, so renaming the widget later hides it from that lookup.
    widget->setObjectName(ObjectNameFor(id));
}

int DlgItemId(const QWidget *widget)
{
    if (!widget)
        return 0;
    const QVariant id = widget->property(kIdProperty);
    // An untagged widget gives 0, the same as one tagged with 0.
    return id.isValid() ? id.toInt() : 0;
}

QWidget *DlgItem(const QWidget *dialog, int id)
{
    return dialog ? dialog->findChild<QWidget *>(ObjectNameFor(id)) : nullptr;
}

QString ControlText(const char *text)
{
    return text && *text ? QCoreApplication::translate("Dialog", text) : QString();
}

QWidget *CreateControl(QWidget *parent, const ControlTemplate &control)
{
    // What an edit box starts with is data, not a caption.
    const bool data = control.kind == ControlKind::Edit || control.kind == ControlKind::MultiLineEdit;
    const QString text = data ? QString::fromUtf8(control.text ? control.text : "") : ControlText(control.text);
    QWidget *widget = nullptr;
    // Kinds built without text (combo box, slider, lists, tree, custom) ignore the table's
    // caption.
    switch (control.kind) {
    case ControlKind::PushButton:
        widget = new QPushButton(text, parent);
        break;
    case ControlKind::DefPushButton: {
        auto *button = new QPushButton(text, parent);
        button->setDefault(true);
        widget = button;
        break;
    }
    case ControlKind::Label:
        widget = new QLabel(text, parent);
        break;
    case ControlKind::Edit:
        widget = new QLineEdit(text, parent);
        break;
    case ControlKind::MultiLineEdit:
        widget = new QPlainTextEdit(text, parent);
        break;
    case ControlKind::ComboBox:
        widget = new QComboBox(parent);
        break;
    case ControlKind::CheckBox:
        widget = new QCheckBox(text, parent);
        break;
    case ControlKind::RadioButton:
        widget = new QRadioButton(text, parent);
        break;
    case ControlKind::GroupBox:
        widget = new QGroupBox(text, parent);
        break;
    case ControlKind::Slider:
        widget = new QSlider(Qt::Horizontal, parent);
        break;
    case ControlKind::ListBox:
        widget = new QListWidget(parent);
        break;
    case ControlKind::ListView: {
        auto *list = new QTreeWidget(parent);
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        widget = list;
        break;
    }
    case ControlKind::TreeView:
        widget = new QTreeWidget(parent);
        static_cast<QTreeWidget *>(widget)->header()->hide();
        break;
    case ControlKind::Custom:
        widget = new QWidget(parent);
        break;
    }
    SetDlgItemId(widget, control.id);
    return widget;
}

void CreateControls(QWidget *parent, std::span<const ControlTemplate> controls, const DialogUnits &units)
{
    // Table order matters: Qt's default tab order follows creation, and later siblings are stacked
    // above earlier ones.
    for (const ControlTemplate &control : controls) {
        QWidget *widget = CreateControl(parent, control);
        widget->setGeometry(units.Map(QRect(control.x, control.y, control.width, control.height)));
    }
}

} // namespace platform
