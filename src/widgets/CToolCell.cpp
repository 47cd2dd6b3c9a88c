/*
 * Ties a command number and its data to a button window in a tool bar, and deletes that button
 * with the cell.
 */
#include "widgets/CToolCell.h"

#include "platform/DialogTemplate.h"
#include "widgets/CToolCellButton.h"

namespace {
// Every cell button carries this control number; cells are told apart by their button.
constexpr int kCellButtonId = 65535;
} // namespace

CToolCell::CToolCell(int commandId, std::any data, int disabled)
    : m_commandId(commandId), m_data(std::move(data)), m_disabled(disabled)
{
}

CToolCell::~CToolCell()
{
    // Deleting a child takes it off its parent's list, so the bar will not destroy it again. The
    // pointer is a plain one, so the cell has to go before the bar deletes its children.
    delete m_button;
}

CToolCellButton *CToolCell::CreateButton(QWidget *bar, const QString &caption, const QImage &normal,
                                         const QImage &second, const QImage &third)
{
    m_button = new CToolCellButton(bar);
    m_button->setWindowTitle(caption);
    m_button->setAccessibleName(caption);
    m_button->setAccessibleDescription(caption); // the cell's tip
    m_button->SetCommandEnabled(!IsDisabled());
    platform::SetDlgItemId(m_button, kCellButtonId);
    m_button->SetPictures(normal, second, third);
    // A child added to a parent that is already on screen stays hidden until it is shown.
    m_button->show();
    m_button->update();
    return m_button;
}
