#pragma once

#include "platform/MessageTarget.h"
#include "widgets/CQWorView.h"

class CExplorerListView;
class CQPicProperty;
class CQSeprator;

// The right side of the explorer workspace: the file list (control 4102) on top, the
// 6-pixel separator (0xFFFF) that the user drags, and the picture property pane (112),
// 160 pixels high unless dragged or expanded. The separator's msg::kSeparatorMoved
// moves the boundary, keeping both the list and the pane on the screen.
//
// Owned by the main window; UI thread.
class CQExplorerView : public CQWorView, public platform::MessageTarget
{
    Q_OBJECT
public:
    static constexpr int kTemplateId = 107;
    static constexpr int kSeparatorId = 0xFFFF;
    static constexpr int kPropertyPaneId = 112;

    explicit CQExplorerView(QWidget *parent = nullptr);

    // True: the property pane takes the whole view below the separator; false: it goes
    // back to its normal height of 160 pixels.
    void SetPropertyPaneExpanded(bool expanded);
    void SetPropertyPaneHeight(int height);
    int PropertyPaneHeight() const { return m_paneHeight; }

    CExplorerListView *FileList() const { return m_list; }
    CQPicProperty *PropertyPane() const { return m_pane; }

    intptr_t OnMessage(const platform::Message &message) override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Layout();

    CExplorerListView *m_list;
    CQSeprator *m_separator;
    CQPicProperty *m_pane;
    int m_paneHeight;
    bool m_expanded = false;
};
