/*
 * Sends keys to a line edit inside a CQPane or a CQWorView and checks what reaches the dialog
 * behind it. Host builds the window and counts default-button clicks and rejections. A CQPane
 * keeps QDialog's handling of Return and Esc, while a CQWorView must block both yet let ordinary
 * typing through.
 */
#include "widgets/CQPane.h"
#include "widgets/CQWorView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A pane base inside an ordinary window, with a default button and, added once it is
// shown, a line edit that has the focus.
struct Host
{
    QWidget window;
    QDialog *pane;
    QPushButton *button;
    QLineEdit *edit = nullptr;
    int clicks = 0;
    int rejections = 0;

    explicit Host(bool workView)
    {
        window.resize(300, 200);
        // The cast gives both branches of the conditional one common type, QDialog pointer.
        pane = workView ? static_cast<QDialog *>(new CQWorView(&window)) : new CQPane(&window);
        pane->setGeometry(10, 10, 200, 150);
        button = new QPushButton(QStringLiteral("确定"), pane);
        button->setDefault(true);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        QObject::connect(pane, &QDialog::rejected, [this] { ++rejections; });
        window.show();
        edit = new QLineEdit(pane);
        // A child created after its parent is already visible stays hidden until it is shown
        // explicitly.
        edit->show();
        edit->setFocus();
    }
};

TEST(PaneBases, AreChildrenOfTheirWindow)
{
    QWidget window;
    // QDialog makes itself a top-level window by default even with a parent, so the panes have to
    // undo that.
    EXPECT_FALSE((new CQPane(&window))->isWindow());
    EXPECT_FALSE((new CQWorView(&window))->isWindow());
}

TEST(PaneBases, OnlyTheWorkViewSwallowsEnterAndEsc)
{
    struct Case
    {
        bool workView;
        Qt::Key key;
        bool staysOpen;
        int clicks;
    };
    const Case cases[] = {
        {true, Qt::Key_Escape, true, 0},
        {true, Qt::Key_Return, true, 0},
        {true, Qt::Key_Enter, true, 0},
        {false, Qt::Key_Escape, false, 0},
        {false, Qt::Key_Return, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.workView ? "CQWorView " : "CQPane ") << c.key);
        // A new host for each case starts the counters at zero and the pane open.
        Host host(c.workView);
        QTest::keyClick(host.edit, c.key);
        EXPECT_EQ(host.pane->isVisible(), c.staysOpen);
        EXPECT_EQ(host.rejections, c.staysOpen ? 0 : 1);
        EXPECT_EQ(host.clicks, c.clicks);
        if (c.staysOpen) {
            QTest::keyClick(host.edit, Qt::Key_A);
            EXPECT_EQ(host.edit->text(), QStringLiteral("a")) << "other keys still reach the control";
        }
    }
}

} // namespace
