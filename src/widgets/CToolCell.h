#pragma once

#include <QImage>
#include <QString>

#include <any>

class CToolCellButton;
class QWidget;

// One cell of a tool bar: its command, the extra data it was given, whether its clicks
// are passed on, its button window and whether it takes a place in the row. Owned by
// its tool bar; the button is a child window of the bar and goes with the cell. UI
// thread.
class CToolCell
{
public:
    CToolCell(int commandId, std::any data, int disabled);
    virtual ~CToolCell();
    CToolCell(const CToolCell &) = delete;
    CToolCell &operator=(const CToolCell &) = delete;

    int CommandId() const { return m_commandId; }
    const std::any &Data() const { return m_data; }
    bool IsDisabled() const { return m_disabled != 0; }
    CToolCellButton *Button() const { return m_button; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

    // Makes the cell's button as a visible child of bar, with the caption as its text and
    // accessible name and the three pictures.
    CToolCellButton *CreateButton(QWidget *bar, const QString &caption, const QImage &normal, const QImage &second,
                                  const QImage &third);

private:
    int m_commandId;
    std::any m_data;
    int m_disabled;
    CToolCellButton *m_button = nullptr;
    bool m_visible = true;
};
