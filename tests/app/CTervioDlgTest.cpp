/*
 * Runs the real main window with its engines, settings and folders, and checks it from outside
 * through messages, clicks, keys and accessible interfaces. MainWindow builds the window and
 * finishes its start-up, after which tests look controls up by id and send commands as the tool
 * bar would. A command that opens a modal dialog returns only when the dialog ends, so the code
 * that plays the user is queued with a zero timer first and runs inside the dialog's own event
 * loop. Work done later, such as folder watching, list filling and saving, is awaited with
 * WaitFor.
 */
#include "app/CAboutDlg.h"
#include "app/CMainTool.h"
#include "app/CTervioDlg.h"
#include "composer/CPDFDlg.h"
#include "idcard/CIDCardDlg.h"
#include "prefs/COPtionDlg.h"
#include "service/WebService.h"
#include "settings/SettingsKeys.h"
#include "barcode/BarcodeLibrary.h"
#include "camera/CameraEngine.h"
#include "capture/CVideoDialog.h"
#include "common/TestSupport.h"
#include "explorer/CExplorerListView.h"
#include "explorer/CExplorerTreeView.h"
#include "explorer/CQExplorerView.h"
#include "idcard/IdCardTestSupport.h"
#include "platform/DialogTemplate.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "settings/AppContext.h"
#include "viewer/CPicFileInfo.h"
#include "viewer/CQPicProperty.h"
#include "widgets/CDSButton.h"
#include "widgets/CToolCellButton.h"
#include "widgets/CXWinBar.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Keeps the addresses the program asks the desktop to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // The desktop service calls the slot by its name, "Open", through the meta-object, which is
    // why a class in a source file needs Q_OBJECT and the moc include further down. The handler
    // holds for the whole process and takes the place of the desktop's file manager.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    // Unregistered here because the handler would otherwise point at a destroyed object in the
    // tests that follow.
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    std::vector<QUrl> urls;

public slots:
    void Open(const QUrl &url) { urls.push_back(url); }
};

// The main window as start-up runs it, with no card feed unless a test names one.
struct MainWindow
{
    AppContext context;
    CameraEngine engine;
    BarcodeLibrary barcodes;
    // Declared last so that it is destroyed first: the window works with references to the context
    // and both engines, which must outlive it.
    std::unique_ptr<CTervioDlg> window;

    MainWindow()
    {
        // The work folder is claimed before the window exists, as the closing test expects to find
        // it on disk and then to see it removed.
        context.ClaimOcrWorkFolder();
        window = std::make_unique<CTervioDlg>(context, engine, barcodes);
        window->show();
        // Called directly so that a test finds the engines bound and the reading pages in place
        // without waiting for the first paint.
        window->FinishStartup();
    }
    // Looked up anew at each call, so it gives null once the window has destroyed its bar; the
    // closing test relies on that.
    CMainTool *Bar() const { return platform::DlgItemAs<CMainTool>(window.get(), CTervioDlg::kToolBarId); }
    // isHidden tells whether the cell itself was hidden, whatever the state of the windows around
    // it, where isVisible would also be false under a hidden parent.
    bool CardCellShown() const { return !Bar()->Cell(CMainTool::kIdCardCell).Button()->isHidden(); }
    std::vector<int> VisibleLefts() const
    {
        std::vector<int> lefts;
        for (int i = 0; i < Bar()->CellCount(); ++i)
            if (!Bar()->Cell(i).Button()->isHidden())
                lefts.push_back(Bar()->Cell(i).Button()->x());
        return lefts;
    }
};

QRect WorkArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

TEST(CTervioDlg, FillsTheWorkAreaWithTheToolBarOnTopAndNoCardCellWithoutAReader)
{
    // A feed named in the environment of the test run would count as a card reader and bring the
    // eighth cell back, shifting the positions expected here.
    qunsetenv("TERVIO_CARD_FEED");
    MainWindow m;
    EXPECT_TRUE(m.window->IsMaximised());
    EXPECT_EQ(m.window->geometry(), WorkArea());
    EXPECT_EQ(m.window->windowTitle(), QStringLiteral("Lumo影像扫描仪软件"));
    EXPECT_EQ(m.window->WinBar()->Title(), QStringLiteral("Lumo影像扫描仪软件"));
    for (const QSize size : {QSize(16, 16), QSize(32, 32), QSize(48, 48)}) {
        SCOPED_TRACE(size.width());
        EXPECT_TRUE(m.window->windowIcon().availableSizes().contains(size)) << "a size task bars use";
    }

    ASSERT_NE(m.Bar(), nullptr);
    const int width = WorkArea().width();
    // One pixel of frame stays free on each side, hence x = 1 and a width smaller by 2. The bar
    // starts at 33, below the window bar, and is 85 high.
    EXPECT_EQ(m.Bar()->geometry(), QRect(1, 33, width - 2, 85));
    EXPECT_EQ(m.Bar()->CellCount(), 8);
    EXPECT_FALSE(m.CardCellShown());
    // Cells 0 to 4 keep 30 to 310; cells 6 and 7 take 380 and 450, so seven positions remain of
    // the eight cells.
    EXPECT_EQ(m.VisibleLefts(), (std::vector<int>{30, 100, 170, 240, 310, 380, 450}));
    EXPECT_EQ(m.Bar()->Cell(6).Button()->x(), 380) << "the workspace cell closes the gap";

    // Restored to the centred rectangle, the bar still spans the inner area.
    platform::SendMessage(m.window.get(), msg::kWinBarAction, CXWinBar::kActionMaximiseRestore);
    ASSERT_FALSE(m.window->IsMaximised());
    EXPECT_EQ(m.Bar()->geometry(), QRect(1, 33, m.window->width() - 2, 85));
}

TEST(CTervioDlg, TheCardFeedFolderComingAndGoingShowsAndHidesTheCardCell)
{
    // The folder is named with and without a closing slash, as both spellings must be recognised
    // when the folder vanishes and comes back.
    for (const QString &suffix : {QString(), QStringLiteral("/")}) {
        SCOPED_TRACE(suffix.toStdString());
        const QString feed = testsupport::MakeTempFolder(QStringLiteral("feed"));
        idcardtest::FeedEnvironment environment(feed + suffix);
        MainWindow m;
        EXPECT_TRUE(m.CardCellShown()) << "the feed counts as a reader at start";
        EXPECT_EQ(m.Bar()->Cell(7).Button()->x(), 520);

        ASSERT_TRUE(QDir(feed).removeRecursively());
        // The window learns of the change through its event loop some time after the folder is
        // gone, so the cell is polled for rather than checked at once.
        EXPECT_TRUE(testsupport::WaitFor([&] { return !m.CardCellShown(); }));
        EXPECT_EQ(m.Bar()->Cell(7).Button()->x(), 450);

        // The same path is made again: the window has to keep looking for a folder that does not
        // exist at the moment, not only watch one that does.
        ASSERT_TRUE(QDir().mkpath(feed));
        EXPECT_TRUE(testsupport::WaitFor([&] { return m.CardCellShown(); }));
        EXPECT_EQ(m.Bar()->Cell(7).Button()->x(), 520);
    }
}

TEST(CTervioDlg, CommandsWhoseWindowsAreMissingDoNothingAndTheFolderCommandOpensThePictureFolder)
{
    qunsetenv("TERVIO_CARD_FEED");
    UrlRecorder desktop;
    MainWindow m;
    const QString pictures = platform::PicturesFolder() + QStringLiteral("/LMO/Picture");
    const struct
    {
        // The code selects the kind of command and lparam its argument. 5 and -1 belong to no tool
        // cell, and in the last row the folder command comes under the code 9, where it must have
        // no effect.
        int code;
        intptr_t lparam;
        bool opensFolder;
    } cases[] = {
        {msg::kCommandToolCell, 5, false},
        {msg::kCommandToolCell, -1, false},
        {msg::kCommandToolCell, msg::kToolRotateLeft, false},
        {msg::kCommandToolCell, msg::kToolRotateRight, false},
        {msg::kCommandToolCell, msg::kToolWorkspace, false},
        {msg::kCommandToolCell, msg::kToolOpenFolder, true},
        {msg::kCommandShowPicture, 0, false},
        {msg::kCommandPictureSaved, 0, false},
        {msg::kCommandRecordingStarted, 0, false},
        {msg::kCommandFileDeleted, 0, false},
        {9, msg::kToolOpenFolder, false},
    };
    const QRect geometry = m.window->geometry();
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << " lparam " << c.lparam);
        desktop.urls.clear();
        // Each row carries the path of a file that does not exist, so the picture and file
        // commands also meet a missing file.
        platform::SendMessage(m.window.get(), msg::kCommand, c.code, c.lparam, QStringLiteral("/nowhere/x.jpg"));
        // Lets whatever a handler has posted run now, so that a late effect is counted for this
        // row and not for the next.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(m.window->isVisible());
        EXPECT_EQ(m.window->geometry(), geometry);
        if (c.opensFolder) {
            ASSERT_EQ(desktop.urls.size(), 1u);
            EXPECT_EQ(desktop.urls[0].toLocalFile(), pictures);
        } else {
            EXPECT_TRUE(desktop.urls.empty());
        }
    }
    // Selecting a folder that does not exist must leave the window standing.
    platform::SendMessage(m.window.get(), msg::kFolderSelected, 0, 0, QStringLiteral("/nowhere"));
    EXPECT_TRUE(m.window->isVisible());
}

TEST(CTervioDlg, ClosingRemovesTheWorkFolderAndTheToolBarAndUnbindsTheEngines)
{
    qunsetenv("TERVIO_CARD_FEED");
    MainWindow m;
    // The path is copied while the folder is still claimed, since the check after closing needs
    // it.
    const QString work = m.context.OcrWorkFolder();
    ASSERT_TRUE(QFileInfo(work).isDir());
    EXPECT_TRUE(m.engine.IsBound()) << "the engine library beside the tests";
    EXPECT_TRUE(m.barcodes.IsBound());

    QTest::mouseClick(m.window->WinBar()->Button(CXWinBar::kCloseId), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_TRUE(testsupport::WaitFor([&] { return !m.window->isVisible(); }));
    // The close button ends the dialog as accepted, not as rejected.
    EXPECT_EQ(m.window->result(), QDialog::Accepted);
    EXPECT_FALSE(QFileInfo::exists(work));
    // The window object is still alive here. Closing itself must destroy the bar and release both
    // engines, without waiting for the destructor.
    EXPECT_EQ(m.Bar(), nullptr);
    EXPECT_FALSE(m.engine.IsBound());
    EXPECT_FALSE(m.barcodes.IsBound());
}

// The engines are bound right after the first paint, without anyone asking; a window
// closed before it ever painted waits for the loading under way and binds nothing.
TEST(CTervioDlg, BindsTheEnginesAfterItsFirstPaintAndNotAfterClosing)
{
    qunsetenv("TERVIO_CARD_FEED");
    {
        AppContext context;
        CameraEngine engine;
        BarcodeLibrary barcodes;
        CTervioDlg window(context, engine, barcodes);
        window.show();
        // FinishStartup is not called in this block: only the event loop run by WaitFor can bring
        // the start-up about, by way of the first paint.
        EXPECT_TRUE(testsupport::WaitFor([&] { return window.IsStarted(); }));
        EXPECT_TRUE(engine.IsBound());
        EXPECT_TRUE(barcodes.IsBound());
        window.done(QDialog::Accepted);
        EXPECT_FALSE(engine.IsBound());
    }
    {
        AppContext context;
        CameraEngine engine;
        BarcodeLibrary barcodes;
        CTervioDlg window(context, engine, barcodes);
        window.show();
        // Closed with no event processed in between. Neither the events still queued nor the
        // explicit FinishStartup below may then start a window that is already done, or the
        // engines would be bound with nobody left to release them.
        window.done(QDialog::Rejected);
        QCoreApplication::processEvents();
        window.FinishStartup();
        EXPECT_FALSE(window.IsStarted());
        EXPECT_FALSE(engine.IsBound());
    }
}

TEST(CTervioDlg, TheWindowBarsMenuRunsTheAboutBox)
{
    qunsetenv("TERVIO_CARD_FEED");
    MainWindow m;
    const QPoint at(100, 10);
    // A context menu event carries the position twice, in the widget's coordinates and on the
    // screen, and the menu is placed by the second.
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, m.window->WinBar()->mapToGlobal(at));
    QApplication::sendEvent(m.window->WinBar(), &click);
    // sendEvent has returned while the menu is still open, so the menu must be shown without a
    // loop of its own; a blocking one would stop the test here.
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    QAction *about = menu->actions().front();
    EXPECT_EQ(about->text(), QStringLiteral("&About Tervio..."));

    QString caption, line;
    bool icon = false;
    // Queued before the action is triggered, because trigger returns only after the box has
    // closed. The timer fires in the box's event loop, copies what it shows and presses OK, which
    // lets trigger return.
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<CAboutDlg *>(QApplication::activeModalWidget());
        if (!box)
            return;
        caption = box->windowTitle();
        line = platform::DlgItemAs<QLabel>(box, CAboutDlg::kVersionId)->text();
        // The texts and this flag are taken while the box is open and checked after it has gone.
        icon = !platform::DlgItemAs<QLabel>(box, CAboutDlg::kIconId)->pixmap().isNull();
        QTest::mouseClick(platform::DlgItemAs<QPushButton>(box, CAboutDlg::kOkId), Qt::LeftButton);
    });
    about->trigger();
    EXPECT_EQ(caption, QStringLiteral("About Tervio"));
    EXPECT_EQ(line, QStringLiteral("Tervio, Version 1.0"));
    EXPECT_TRUE(icon);
    EXPECT_TRUE(m.window->isVisible());
}

// The explorer workspace below the tool bar: the tree on the left, the list and the
// property pane on the right. A photograph (or a recording) rebuilds the tree and shows
// its folder, so the new file is in the list.
TEST(CTervioDlg, TheWorkspaceFollowsPhotographsAndItsCommands)
{
    qunsetenv("TERVIO_CARD_FEED");
    UrlRecorder desktop;
    MainWindow m;
    const QString root = platform::PicturesFolder() + QStringLiteral("/LMO");
    auto *tree = platform::DlgItemAs<CExplorerTreeView>(m.window.get(), CExplorerTreeView::kControlId);
    auto *list = platform::DlgItemAs<CExplorerListView>(m.window.get(), CExplorerListView::kControlId);
    auto *view = platform::DlgItemAs<CQExplorerView>(m.window.get(), CTervioDlg::kExplorerViewId);
    QWidget *pane = platform::DlgItem(m.window.get(), CTervioDlg::kDirPaneId);
    ASSERT_TRUE(tree && list && view && pane);
    // QRect::bottom() is the last row inside the rectangle: a bar at 33 with height 85 ends at
    // 117, so the panes start at 118.
    const int top = m.Bar()->geometry().bottom() + 1;
    EXPECT_EQ(pane->geometry(), QRect(1, top, 200, m.window->height() - top - 1));
    // The tree pane covers x from 1 to 200, so the view begins at 201; a width smaller by 202 ends
    // it one pixel before the window's right edge, and the height leaves one pixel at the bottom.
    EXPECT_EQ(view->geometry(), QRect(201, top, m.window->width() - 202, m.window->height() - top - 1));
    EXPECT_EQ(tree->CurrentPath(), root + QStringLiteral("/Picture")) << "the picture folder at start";

    const struct
    {
        int code;
        const char *folder;
    } captures[] = {{msg::kCommandPictureSaved, "Picture"}, {msg::kCommandRecordingStarted, "Record"}};
    for (const auto &capture : captures) {
        SCOPED_TRACE(capture.folder);
        const QString folder = root + QLatin1Char('/') + QString::fromLatin1(capture.folder);
        ASSERT_TRUE(testsupport::WriteFile(folder + QStringLiteral("/new.jpg"), "n"));
        // Posted, not sent, so the command is handled by the event loop while WaitFor polls.
        ASSERT_TRUE(m.window->Handle().Post(msg::kCommand, capture.code));
        ASSERT_TRUE(testsupport::WaitFor([&] {
            // All three must hold together: the tree has moved, the list is no longer filling and
            // it has one row. A row count of 1 needs a folder that held nothing before, so a file
            // left there by another test would make this wait fail.
            return tree->CurrentPath() == folder && !list->IsFilling() && list->model()->rowCount() == 1;
        }));
        EXPECT_EQ(list->model()->index(0, 0).data().toString(), QStringLiteral("new.jpg"));
        // The tree was rebuilt for the capture, and its first entry must still be the root folder.
        EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("LMO"));
    }

    // "打开工作目录" opens the folder the tree shows.
    platform::SendMessage(m.window.get(), msg::kCommand, msg::kCommandToolCell, msg::kToolOpenFolder);
    ASSERT_EQ(desktop.urls.size(), 1u);
    // The last capture left the tree on Record, so that folder opens and not the picture folder
    // shown at start.
    EXPECT_EQ(desktop.urls[0].toLocalFile(), root + QStringLiteral("/Record"));

    // "工作区域切换" alternates between the whole right side and the normal height.
    QWidget *properties = platform::DlgItem(view, CQExplorerView::kPropertyPaneId);
    // The heights are worked out once, before the first command. Starting from the normal height,
    // the first command enlarges the pane to the view less 6, the second brings it back to 160 and
    // the third enlarges it again.
    for (const int height : {view->height() - 6, 160, view->height() - 6}) {
        platform::SendMessage(m.window.get(), msg::kCommand, msg::kCommandToolCell, msg::kToolWorkspace);
        EXPECT_EQ(properties->height(), height);
    }
}

// The image capture command runs the capture window modally with the settings' folders.
TEST(CTervioDlg, ThePdfCommandOpensTheComposerWithThePicturesOfThePictureFolder)
{
    qunsetenv("TERVIO_CARD_FEED");
    MainWindow m;
    const QString pictures = platform::PicturesFolder() + QStringLiteral("/LMO/Picture");
    const QString page = pictures + QStringLiteral("/composer-page.jpg");
    QImage image(40, 30, QImage::Format_RGB888);
    image.fill(Qt::white);
    // QImage::save makes no folders, so the picture folder has to exist by now; the window has
    // been started before this.
    ASSERT_TRUE(image.save(page, "JPEG"));
    QStringList listed;
    QTimer::singleShot(0, [&] {
        if (auto *composer = qobject_cast<CPDFDlg *>(QApplication::activeModalWidget())) {
            listed = composer->Entries();
            // The composer's entries are copied first, since the dialog is gone once the command
            // returns.
            composer->reject();
        } else if (QWidget *modal = QApplication::activeModalWidget()) {
            // Some other modal window is closed as well. Left open, it would keep SendMessage from
            // returning, and the test would hang instead of failing.
            modal->close();
        }
    });
    platform::SendMessage(m.window.get(), msg::kCommand, msg::kCommandToolCell, msg::kToolPdf);
    EXPECT_TRUE(listed.contains(page)) << listed.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Taken away again because the workspace test counts the files of this same folder.
    QFile::remove(page);
}

TEST(CTervioDlg, TheCaptureCommandRunsTheCaptureWindow)
{
    qunsetenv("TERVIO_CARD_FEED");
    MainWindow m;
    QString opened;
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        // The type is tested before the title is read, so if another window opens, `opened` stays
        // empty and the check below names the difference.
        if (auto *capture = qobject_cast<CVideoDialog *>(modal)) {
            opened = capture->windowTitle();
            capture->close();
        } else if (modal) {
            modal->close();
        }
    });
    platform::SendMessage(m.window.get(), msg::kCommand, msg::kCommandToolCell, msg::kToolCapture);
    EXPECT_EQ(opened, QStringLiteral("图像获取"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(m.window->isVisible());
}

} // namespace

TEST(CTervioDlg, ScreenReadersCanNameAndPressEveryControl)
{
    qunsetenv("TERVIO_CARD_FEED");
    UrlRecorder desktop;
    MainWindow m;
    // The controls found unusable are joined and compared with an empty text, so that a failure
    // prints which ones they are.
    EXPECT_EQ(testsupport::UnusableControls(m.window.get()).join(QLatin1Char('\n')).toStdString(), "");

    // Tool cells: pressing one through its accessible interface is its click.
    const CToolCellButton *folderCell = nullptr;
    for (int i = 0; i < m.Bar()->CellCount(); ++i) {
        const CToolCell &cell = m.Bar()->Cell(i);
        SCOPED_TRACE(i);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(cell.Button());
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Button);
        EXPECT_FALSE(iface->text(QAccessible::Name).isEmpty());
        if (cell.CommandId() == msg::kToolOpenFolder)
            folderCell = cell.Button();
    }
    ASSERT_NE(folderCell, nullptr);
    // The accessibility query takes a non-const object, while the pointer kept from the loop is
    // const.
    QAccessibleInterface *folder = QAccessible::queryAccessibleInterface(const_cast<CToolCellButton *>(folderCell));
    EXPECT_EQ(folder->text(QAccessible::Name), QStringLiteral("打开工作目录"));
    folder->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The press may reach the window by way of the event loop, so pending events run before the
    // recorded addresses are counted.
    QCoreApplication::processEvents();
    ASSERT_EQ(desktop.urls.size(), 1u);
    EXPECT_EQ(desktop.urls[0].toLocalFile(), platform::PicturesFolder() + QStringLiteral("/LMO/Picture"));

    // The picture pane's tabs: the sheet's tab shows the sheet.
    auto *view = platform::DlgItemAs<CQExplorerView>(m.window.get(), CTervioDlg::kExplorerViewId);
    CQPicProperty *pane = view->PropertyPane();
    QAccessibleInterface *tabs = QAccessible::queryAccessibleInterface(pane);
    ASSERT_EQ(tabs->role(), QAccessible::PageTabList);
    // The children of the tab list follow the order of the pages: child 1 is the tab of page 1,
    // the property sheet.
    QAccessibleInterface *sheetTab = tabs->child(1);
    ASSERT_EQ(sheetTab->role(), QAccessible::PageTab);
    EXPECT_EQ(sheetTab->text(QAccessible::Name), QStringLiteral("属性"));
    sheetTab->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pane->Current(), 1);
    // Selecting must also lay the page out; a page that became current with an empty rectangle
    // would show nothing.
    EXPECT_FALSE(pane->Page(1)->geometry().isEmpty());
    EXPECT_TRUE(sheetTab->state().selected);

    // The window bar: its minimise button minimises the window.
    QAccessibleInterface *minimise = QAccessible::queryAccessibleInterface(m.window->WinBar()->Button(CXWinBar::kMinimiseId));
    EXPECT_EQ(minimise->text(QAccessible::Name), QStringLiteral("最小化"));
    minimise->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The minimised state can arrive from the window system after the action has returned, hence
    // the wait.
    EXPECT_TRUE(testsupport::WaitFor([&] { return m.window->isMinimized(); }));
}

#include "CTervioDlgTest.moc"

TEST(CTervioDlg, TheIdCardCommandRunsTheCardDialog)
{
    const QString feed = testsupport::MakeTempFolder(QStringLiteral("feed"));
    // Set before the window is made, as the feed is what makes the window see a reader from its
    // start.
    idcardtest::FeedEnvironment environment(feed);
    MainWindow m;
    QString title;
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<CIDCardDlg *>(QApplication::activeModalWidget())) {
            title = dialog->windowTitle();
            dialog->reject();
        } else if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    platform::SendMessage(m.window.get(), msg::kCommand, msg::kCommandToolCell, msg::kToolIdCard);
    EXPECT_EQ(title, QStringLiteral("二代证读卡器"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Runs the options command; `drive` plays the user in the dialog, which must end it.
void RunOptions(MainWindow &m, const std::function<void(COPtionDlg &)> &drive)
{
    // Shows that the options dialog really opened. Without it, the checks inside `drive` would be
    // skipped unnoticed whenever the command did nothing.
    bool driven = false;
    QTimer::singleShot(0, [&] {
        if (auto *dialog = qobject_cast<COPtionDlg *>(QApplication::activeModalWidget())) {
            driven = true;
            drive(*dialog);
        } else if (QWidget *modal = QApplication::activeModalWidget()) {
            modal->close();
        }
    });
    // Comes back when `drive` has ended the dialog, so callers may read the stored settings
    // straight after RunOptions.
    platform::SendMessage(m.window.get(), msg::kCommand, msg::kCommandToolCell, msg::kToolOptions);
    EXPECT_TRUE(driven);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The shutter key is chosen in the options by pressing it, kept in the settings, and
// takes photographs in the capture window, which also offers to be maximised.
TEST(CTervioDlg, TheShutterKeyChosenInTheOptionsTakesPhotographsInTheCaptureWindow)
{
    qunsetenv("TERVIO_CARD_FEED");
    MainWindow m;
    settings::CIniFile &ini = m.context.Settings();
    RunOptions(m, [&](COPtionDlg &dialog) {
        auto *key = platform::DlgItemAs<QAbstractButton>(&dialog, COPtionDlg::kShutterKeyId);
        EXPECT_EQ(key->text(), QStringLiteral("F8"));
        // The click makes the button wait for a key, and the next key pressed becomes the shutter
        // key.
        QTest::mouseClick(key, Qt::LeftButton);
        QTest::keyClick(key, Qt::Key_PageDown);
        QTest::mouseClick(platform::DlgItemAs<QAbstractButton>(&dialog, COPtionDlg::kOkId), Qt::LeftButton);
    });
    // The key is stored as text and not as a number.
    EXPECT_EQ(ini.ReadString(settings::kShutterKey, {}), QStringLiteral("PgDown"));

    // The counter is read before the capture window opens; the photograph is recognised later by
    // its having gone up.
    const int counter = ini.ReadInt(settings::kPictureIndex, 0);
    bool maximisable = false;
    QTimer::singleShot(0, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *capture = qobject_cast<CVideoDialog *>(modal)) {
            maximisable = capture->BarFlags() & CXWinBar::kFlagMaximise;
            // The key goes where a real key press would go: to the widget with the focus, or to
            // the window itself if none has it.
            QWidget *focus = capture->focusWidget() ? capture->focusWidget() : capture;
            QTest::keyClick(focus, Qt::Key_PageDown); // the pedal: one photograph
            QTest::keyClick(focus, Qt::Key_F8);       // no longer the shutter key
            capture->close();
        } else if (modal) {
            modal->close();
        }
    });
    platform::SendMessage(m.window.get(), msg::kCommand, msg::kCommandToolCell, msg::kToolCapture);
    EXPECT_TRUE(maximisable);
    // The photograph is saved on the capture session's worker, which the main window
    // keeps after the capture window has closed.
    testsupport::WaitFor([&] { return ini.ReadInt(settings::kPictureIndex, 0) > counter; }, 10000);
    testsupport::WaitFor([&] { return ini.ReadInt(settings::kPictureIndex, 0) > counter + 1; }, 400);
    EXPECT_EQ(ini.ReadInt(settings::kPictureIndex, 0), counter + 1) << "one photograph's number was used";
}

TEST(CTervioDlg, ConfirmedOptionsAreStoredAndTakeEffectAndRefusedOnesChangeNothing)
{
    qunsetenv("TERVIO_CARD_FEED");
    MainWindow m;
    settings::CIniFile &ini = m.context.Settings();
    const QString oldRoot = platform::PicturesFolder() + QStringLiteral("/LMO");
    const auto click = [](COPtionDlg &dialog, int id) {
        QTest::mouseClick(platform::DlgItemAs<QAbstractButton>(&dialog, id), Qt::LeftButton);
    };
    const auto edit = [](COPtionDlg &dialog, int id) { return platform::DlgItemAs<QLineEdit>(&dialog, id); };

    // A folder name that cannot be used is refused; cancelled then, nothing is stored.
    const QString storedBefore = ini.ReadString(settings::kPictureFolder, QStringLiteral("unset"));
    RunOptions(m, [&](COPtionDlg &dialog) {
        EXPECT_EQ(edit(dialog, COPtionDlg::kSaveDirId)->text(), oldRoot);
        EXPECT_EQ(edit(dialog, COPtionDlg::kPictureId)->text(), QStringLiteral("Picture"));
        // A slash would turn one folder name into two levels, so the dialog has to refuse it, and
        // no folder "a" may appear under the root.
        edit(dialog, COPtionDlg::kPictureId)->setText(QStringLiteral("a/b"));
        click(dialog, COPtionDlg::kOkId);
        // After the refusal the same dialog is still the active one, with no message box above it,
        // so Cancel can be pressed next.
        EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
        click(dialog, COPtionDlg::kCancelId);
    });
    EXPECT_EQ(ini.ReadString(settings::kPictureFolder, QStringLiteral("unset")), storedBefore);
    EXPECT_FALSE(QFileInfo::exists(oldRoot + QStringLiteral("/a")));

    // Confirmed values are written, the folders made and the tree shows the new one.
    const QString newRoot = testsupport::MakeTempFolder(QStringLiteral("newroot"));
    RunOptions(m, [&](COPtionDlg &dialog) {
        // Gives Browse a ready answer, as the system's folder dialog would wait for a user.
        dialog.SetFolderChooser([&](const QString &) { return newRoot; });
        click(dialog, COPtionDlg::kBrowseId);
        edit(dialog, COPtionDlg::kPictureId)->setText(QStringLiteral("Scans"));
        // This choice and the next one are stored as numbers: the naming method becomes 2 and the
        // way of opening pictures 0.
        click(dialog, COPtionDlg::kIntegerId);
        click(dialog, COPtionDlg::kSystemOpenId);
        click(dialog, COPtionDlg::kOkId);
    });
    EXPECT_EQ(ini.ReadString(settings::kSavePath, {}), newRoot);
    EXPECT_EQ(ini.ReadString(settings::kPictureFolder, {}), QStringLiteral("Scans"));
    // Record was not touched in the dialog and is stored all the same: OK writes the whole set of
    // values, not only the changed ones.
    EXPECT_EQ(ini.ReadString(settings::kRecordFolder, {}), QStringLiteral("Record"));
    EXPECT_EQ(ini.ReadInt(settings::kNamingMethod, -1), 2);
    EXPECT_EQ(ini.ReadInt(settings::kOpenPictureMethod, -1), 0);
    EXPECT_EQ(ini.ReadInt(settings::kOcrLanguage, -1), 0);
    EXPECT_TRUE(QFileInfo(newRoot + QStringLiteral("/Scans")).isDir());
    EXPECT_TRUE(QFileInfo(newRoot + QStringLiteral("/Record")).isDir());
    auto *tree = platform::DlgItemAs<CExplorerTreeView>(m.window.get(), CExplorerTreeView::kControlId);
    ASSERT_NE(tree, nullptr);
    // The tree is rebuilt for the new root and may get there after the command has returned.
    EXPECT_TRUE(testsupport::WaitFor([&] { return tree->CurrentPath() == newRoot + QStringLiteral("/Scans"); }));

    // The next opening starts from what was stored.
    RunOptions(m, [&](COPtionDlg &dialog) {
        EXPECT_EQ(edit(dialog, COPtionDlg::kSaveDirId)->text(), newRoot);
        EXPECT_EQ(edit(dialog, COPtionDlg::kPictureId)->text(), QStringLiteral("Scans"));
        EXPECT_TRUE(platform::DlgItemAs<QAbstractButton>(&dialog, COPtionDlg::kIntegerId)->isChecked());
        dialog.reject();
    });
}

// Once the engines are bound, the property pane reads pictures: a barcode page always,
// a text recognition page when the engine can recognise text, in that order.
TEST(CTervioDlg, ThePropertyPaneGetsItsReadingPagesWithTheEngines)
{
    qunsetenv("TERVIO_CARD_FEED");
    MainWindow m;
    // The reading pages come with the engines, so without a bound engine the list of captions
    // below would prove nothing.
    ASSERT_TRUE(m.engine.IsBound());
    auto *view = platform::DlgItemAs<CQExplorerView>(m.window.get(), CTervioDlg::kExplorerViewId);
    ASSERT_NE(view, nullptr);
    CQPicProperty *pane = view->PropertyPane();
    QStringList captions;
    for (int i = 0; i < pane->PageCount(); ++i)
        captions << pane->Page(i)->Caption();
    QStringList expected{QStringLiteral("预览"), QStringLiteral("属性"), QStringLiteral("条码识别")};
    if (m.engine.OCRisSupport())
        expected << QStringLiteral("文字识别");
    EXPECT_EQ(captions, expected);
    // The context must give the same answer as the engine, which reports support as a number; that
    // number is turned into a bool here.
    EXPECT_EQ(m.context.OcrAvailable(), m.engine.OCRisSupport() != 0);
}
TEST(CTervioDlg, TabGoesThroughTheWindowAsTheEyeDoesAndPassesOverHiddenPages)
{
    qunsetenv("TERVIO_CARD_FEED");
    MainWindow m;
    // Qt gives a focus widget only for the active window, so without this line focusWidget() could
    // be null.
    QApplication::setActiveWindow(m.window.get());
    // The start is fixed at the restore button, which makes the recorded order begin at a known
    // place.
    m.window->WinBar()->Button(CXWinBar::kRestoreId)->setFocus(Qt::TabFocusReason);
    QStringList order;
    for (int i = 0; i < 14; ++i) {
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        // The name is taken before Tab is pressed, so the first entry is the starting button.
        // Fourteen presses pass the 14 names expected below, and the last one must lead back to
        // the start.
        order << focused->accessibleName();
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    // The card cell is missing between the PDF cell and the workspace cell, as a hidden cell is no
    // stop for Tab.
    const QStringList expected = {"还原", "最小化", "关闭", "打开工作目录", "左旋", "右旋", "影像采集",
                                  "PDF合成", "工作区域切换", "设置", "文件夹", "文件列表", "图片属性", "预览"};
    EXPECT_EQ(order, expected) << "the pages behind other tabs are passed over";
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("还原")) << "and round again";
}

// With the English translation installed (as start-up does for an English desktop), the
// title on the window bar, the tool cells' captions and tips, the bar's name, the property
// pane's tabs and the file list's headers are English; without it they stay Chinese.
TEST(CTervioDlg, SpeaksEnglishWithTheEnglishTranslation)
{
    qunsetenv("TERVIO_CARD_FEED");
    {
        // Installed before the window is made, so that its texts are built in English, and
        // destroyed after it. The block ends both before the Chinese window is created.
        testsupport::EnglishInterface english;
        ASSERT_TRUE(english.Installed());
        MainWindow m;
        EXPECT_EQ(m.window->windowTitle(), QStringLiteral("Lumo Document Scanner"));
        EXPECT_EQ(m.window->WinBar()->Title(), QStringLiteral("Lumo Document Scanner"));
        EXPECT_EQ(m.Bar()->accessibleName(), QStringLiteral("Main tool bar"));
        const QStringList captions{QStringLiteral("Open the work folder"), QStringLiteral("Rotate left"),
                                   QStringLiteral("Rotate right"),         QStringLiteral("Capture"),
                                   QStringLiteral("Make a PDF"),           QStringLiteral("ID card reader"),
                                   QStringLiteral("Switch workspace"),     QStringLiteral("Settings")};
        // Stops the test if the numbers differ, as captions is indexed with the cell numbers right
        // after.
        ASSERT_EQ(m.Bar()->CellCount(), int(captions.size()));
        for (int i = 0; i < m.Bar()->CellCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(m.Bar()->Cell(i).Button()->accessibleName(), captions[i]);
            EXPECT_EQ(m.Bar()->Cell(i).Button()->accessibleDescription(), captions[i]);
        }
        auto *view = platform::DlgItemAs<CQExplorerView>(m.window.get(), CTervioDlg::kExplorerViewId);
        ASSERT_NE(view, nullptr);
        CQPicProperty *pane = view->PropertyPane();
        QStringList pages;
        for (int i = 0; i < pane->PageCount(); ++i)
            pages << pane->Page(i)->Caption();
        QStringList expectedPages{QStringLiteral("Preview"), QStringLiteral("Properties"), QStringLiteral("Barcodes")};
        // The last page depends on the engine at hand, so the expected list is built from the same
        // question the window asks.
        if (m.engine.OCRisSupport())
            expectedPages << QStringLiteral("Text recognition");
        EXPECT_EQ(pages, expectedPages);
        auto *list = platform::DlgItemAs<CExplorerListView>(m.window.get(), CExplorerListView::kControlId);
        ASSERT_NE(list, nullptr);
        QStringList headers;
        for (int column = 0; column < list->model()->columnCount(); ++column)
            headers << list->model()->headerData(column, Qt::Horizontal).toString();
        EXPECT_EQ(headers, (QStringList{QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date")}));
        EXPECT_EQ(m.window->WinBar()->Button(CXWinBar::kMinimiseId)->accessibleName(), QStringLiteral("Minimize"));
        // Looks through the whole window for Chinese that is left, which also catches texts that
        // none of the checks above names.
        const QStringList chinese = testsupport::ChineseTexts(m.window.get());
        EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('\n')).toStdString();
    }
    MainWindow chinese;
    EXPECT_EQ(chinese.window->windowTitle(), QStringLiteral("Lumo影像扫描仪软件"));
    EXPECT_EQ(chinese.Bar()->Cell(0).Button()->accessibleName(), QStringLiteral("打开工作目录"));
}

// Every page of the property pane, showing a picture, is English too: the tabs, the
// sheet's group and row names, the barcode list's headers and the export cells.
TEST(CTervioDlg, ShowsEveryPropertyPageInEnglish)
{
    qunsetenv("TERVIO_CARD_FEED");
    testsupport::EnglishInterface english;
    ASSERT_TRUE(english.Installed());
    const QString picture = testsupport::MakeTempFolder(QStringLiteral("english")) + QStringLiteral("/page.png");
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    ASSERT_TRUE(image.save(picture));
    MainWindow m;
    auto *view = platform::DlgItemAs<CQExplorerView>(m.window.get(), CTervioDlg::kExplorerViewId);
    ASSERT_NE(view, nullptr);
    CQPicProperty *pane = view->PropertyPane();
    // Preview, properties and barcodes must be there at least; with fewer pages the loop would
    // pass without having seen them.
    ASSERT_GE(pane->PageCount(), 3);
    pane->ShowPicture(picture);
    for (int i = 0; i < pane->PageCount(); ++i) {
        SCOPED_TRACE(pane->Page(i)->Caption().toStdString());
        pane->SelectTab(i);
        // The selected page gets the chance to fill and lay itself out before its texts are
        // searched.
        QCoreApplication::processEvents();
        ASSERT_TRUE(pane->Page(i)->isVisible());
        const QStringList chinese = testsupport::ChineseTexts(m.window.get());
        EXPECT_TRUE(chinese.isEmpty()) << chinese.join(QLatin1Char('\n')).toStdString();
    }
    // The sheet's names are entries of a tree, which the look above leaves out as data.
    auto *grid = platform::DlgItemAs<QTreeWidget>(pane->Page(1), CPicFileInfo::kGridId);
    ASSERT_NE(grid, nullptr);
    QStringList names;
    // Walks the tree in display order, each group's name followed by the names of its rows, so
    // that one joined text checks wording and order together.
    for (int g = 0; g < grid->topLevelItemCount(); ++g) {
        names << grid->topLevelItem(g)->text(0);
        for (int r = 0; r < grid->topLevelItem(g)->childCount(); ++r)
            names << grid->topLevelItem(g)->child(r)->text(0);
    }
    EXPECT_EQ(names.join(QStringLiteral(", ")).toStdString(),
              "File, Name, Type, Size, Modified, Created, Accessed, Picture, Width, Height, Bits, Color, DPI");
}

// The web service runs while the options turn it on, on the port chosen there, and is
// stopped when they turn it off and when the main window closes; the options list the
// sites the user always allows and remove them.
TEST(CTervioDlg, TheOptionsTurnTheWebServiceOnAndOffAndRemoveAllowedSites)
{
    qunsetenv("TERVIO_CARD_FEED");
    const auto freePort = [] {
        QTcpServer probe;
        // Port 0 lets the system pick a free port. The probe closes when the function returns,
        // which leaves that number for the service to listen on.
        EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        return probe.serverPort();
    };
    const auto portIsFree = [](quint16 port) {
        QTcpServer probe;
        // Listening works only while nobody else holds the port, and the probe lets go of it again
        // on return, so asking does not change the answer.
        return probe.listen(QHostAddress::LocalHost, port);
    };
    const auto box = [](COPtionDlg &dialog) {
        auto *web = platform::DlgItemAs<QCheckBox>(&dialog, COPtionDlg::kWebServiceId);
        // Clicked near the left edge, where the tick box is, because the middle of a wide check
        // box can lie beyond its label. The click toggles, so its effect depends on the state in
        // which the dialog opened.
        QTest::mouseClick(web, Qt::LeftButton, {}, QPoint(6, web->height() / 2));
    };
    const auto ok = [](COPtionDlg &dialog) {
        QTest::mouseClick(platform::DlgItemAs<QPushButton>(&dialog, COPtionDlg::kOkId), Qt::LeftButton);
    };
    const quint16 port = freePort();
    {
        MainWindow m;
        EXPECT_EQ(m.window->Service(), nullptr) << "off unless the user turns it on";
        RunOptions(m, [&](COPtionDlg &dialog) {
            EXPECT_FALSE(platform::DlgItemAs<QCheckBox>(&dialog, COPtionDlg::kWebServiceId)->isChecked());
            box(dialog);
            platform::DlgItemAs<QLineEdit>(&dialog, COPtionDlg::kWebPortId)->setText(QString::number(port));
            ok(dialog);
        });
        // The default of -1 keeps "never written" apart from a stored 0, which is what turning the
        // service off must write.
        EXPECT_EQ(m.context.Settings().ReadInt(QStringLiteral("WEBSERVICE"), -1), 1);
        EXPECT_EQ(m.context.Settings().ReadInt(QStringLiteral("WEBPORT"), -1), port);
        ASSERT_NE(m.window->Service(), nullptr);
        EXPECT_TRUE(m.window->Service()->Listening());
        EXPECT_EQ(m.window->Service()->Port(), port);
        // The port is taken now, which shows that the service really listens and does not merely
        // report it.
        EXPECT_FALSE(portIsFree(port));

        // A site allowed always is listed, and removed from the running service.
        m.window->Service()->Consent().Decide(QStringLiteral("https://office.example"),
                                              service::OriginDecision::AllowAlways);
        RunOptions(m, [&](COPtionDlg &dialog) {
            EXPECT_TRUE(platform::DlgItemAs<QCheckBox>(&dialog, COPtionDlg::kWebServiceId)->isChecked());
            auto *list = platform::DlgItemAs<QListWidget>(&dialog, COPtionDlg::kOriginsId);
            ASSERT_EQ(list->count(), 1);
            EXPECT_EQ(list->item(0)->text(), QStringLiteral("https://office.example"));
            // A row is selected before Remove is pressed, as the button acts on the selected site.
            list->setCurrentRow(0);
            QTest::mouseClick(platform::DlgItemAs<QPushButton>(&dialog, COPtionDlg::kRemoveOriginId), Qt::LeftButton);
            ok(dialog);
        });
        ASSERT_NE(m.window->Service(), nullptr) << "unchanged settings keep it running";
        // Asked of the service itself: the removal made in the dialog has to reach the running
        // service and not only the settings.
        EXPECT_TRUE(m.window->Service()->Consent().SavedOrigins().isEmpty());

        // Off: the port is given back.
        RunOptions(m, [&](COPtionDlg &dialog) {
            box(dialog);
            ok(dialog);
        });
        EXPECT_EQ(m.window->Service(), nullptr);
        EXPECT_TRUE(portIsFree(port));
        EXPECT_EQ(m.context.Settings().ReadInt(QStringLiteral("WEBSERVICE"), -1), 0);
        // Turned on again without typing a port, so the number stored earlier is used; the second
        // window below confirms it.
        RunOptions(m, [&](COPtionDlg &dialog) {
            box(dialog);
            ok(dialog);
        });
        ASSERT_NE(m.window->Service(), nullptr);
    }
    // The window closed with the service on: the port is given back; the next start
    // runs the service from the settings alone.
    EXPECT_TRUE(portIsFree(port));
    // Has a context of its own, so the switch and the port can reach it only through the stored
    // settings.
    MainWindow again;
    ASSERT_NE(again.window->Service(), nullptr);
    EXPECT_EQ(again.window->Service()->Port(), port);
    // The window is ended but not destroyed, which shows that closing itself stops the service and
    // gives the port back.
    again.window->done(0);
    EXPECT_EQ(again.window->Service(), nullptr);
    EXPECT_TRUE(portIsFree(port));
}
