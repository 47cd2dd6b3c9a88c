/*
 * Owns the tool cells and routes their clicks. AddToolCell makes a cell and its button, stores it
 * and registers its tip; OnMessage later finds the cell by its button and passes the command id to
 * the parent.
 */
#include "widgets/CQToolBar.h"

#include "platform/Messages.h"
#include "widgets/CDSTipCtrl.h"
#include "widgets/CToolCellButton.h"

CQToolBar::CQToolBar(QWidget *parent) : QWidget(parent), m_tips(new CDSTipCtrl(this))
{
    setAccessibleName(tr("工具栏"));
}

CQToolBar::~CQToolBar() = default;

bool CQToolBar::AddToolCell(const QImage &normal, const QImage &second, const QImage &third, const QString &caption,
                            int commandId, std::any data, int disabled, bool layoutNow)
{
    auto cell = std::make_unique<CToolCell>(commandId, std::move(data), disabled);
    CToolCellButton *button = cell->CreateButton(this, caption, normal, second, third);
    if (!button)
        return false;
    // Runs before the cell is stored and laid out, so a derived bar's changes to it count in the
    // first layout.
    OnCellMade(*cell);
    m_cells.push_back(std::move(cell));
    if (layoutNow)
        LayoutCells();
    m_tips->AddTool(button, caption);
    return true;
}

void CQToolBar::OnCellMade(CToolCell &) {}

intptr_t CQToolBar::OnMessage(const platform::Message &message)
{
    if (message.id != msg::kToolCellReleased)
        return 0;
    // The pointer is only compared with the cells' buttons, so one that matches no cell sends no
    // command.
    const auto *released = reinterpret_cast<const CToolCellButton *>(message.wparam);
    auto *owner = dynamic_cast<platform::MessageTarget *>(parentWidget());
    for (const auto &cell : m_cells)
        if (cell->Button() == released && !cell->IsDisabled())
            platform::SendMessage(owner, msg::kCommand, msg::kCommandToolCell, cell->CommandId());
    return 0;
}
