// tervio-gallery [FOLDER]: draws every widget of the program in its states into
// FOLDER (default ./gallery), one sheet per group, at twice the size, so a person can
// look at the look. `cmake --build build --target gallery` writes them into
// build/gallery. Exits 1 when a picture could not be drawn or written.
#include "app/CMainTool.h"
#include "imagekit/Picture.h"
#include "platform/DialogTemplate.h"
#include "platform/MessageTarget.h"
#include "viewer/CQPicProperty.h"
#include "viewer/CSimpleView.h"
#include "widgets/CDSButton.h"
#include "widgets/CGlobalNotice.h"
#include "widgets/CQDiaglog.h"
#include "widgets/CQSeprator.h"
#include "widgets/CRichButton.h"
#include "widgets/CTabCellView.h"
#include "widgets/CTabManager.h"
#include "widgets/CToolCellButton.h"
#include "widgets/CXWinBar.h"
#include "widgets/DrawStyle.h"
#include "widgets/FontSubstitutes.h"
#include "widgets/GlowText.h"
#include "widgets/Gradients.h"
#include "widgets/LensEffects.h"
#include "widgets/RoundBox.h"
#include "widgets/WidgetColours.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <cstdio>

namespace {

// Set once by main before the first sheet is drawn, and read by Save for each file.
QString g_folder;
int g_failures = 0;

// Reports and counts a problem but does not stop the run, so one failed sheet does not keep the
// others from being drawn. main turns the count into the exit status.
void Fail(const QString &what)
{
    std::fprintf(stderr, "tervio-gallery: %s\n", qPrintable(what));
    ++g_failures;
}

// The file format follows from the suffix of name. An image that could not be allocated is null
// and is reported in the same way as a failed write.
void Save(const QImage &image, const QString &name)
{
    const QString path = QDir(g_folder).filePath(name);
    if (image.isNull() || !image.save(path))
        Fail(QStringLiteral("cannot write %1").arg(path));
}

// A parent window for widgets that report to theirs.
class Host : public QWidget, public platform::MessageTarget
{
public:
    // Answers each message with 0 and does nothing else: the gallery needs the look of the
    // widgets, not the commands they send.
    intptr_t OnMessage(const platform::Message &) override { return 0; }
};

// Stacks the pictures vertically on a neutral grey, with a caption above each, at
// twice the size so single pixels can be seen.
QImage Sheet(const std::vector<std::pair<QString, QImage>> &items, int zoom = 2)
{
    // The first loop measures and the second draws, and their steps must agree: 24 rows for the
    // caption plus 10 below the picture make the 34 added here. A picture 32 rows high at zoom 2
    // takes 64 + 34 = 98 rows. The 20 added to the width is a margin of 10 on each side, and 200
    // is the least width, which leaves room for captions over small pictures.
    int width = 200, height = 0;
    for (const auto &[caption, image] : items) {
        width = std::max(width, image.width() * zoom + 20);
        height += image.height() * zoom + 34;
    }
    QImage sheet(width, height + 10, QImage::Format_RGB32);
    sheet.fill(QColor(128, 128, 128));
    QPainter painter(&sheet);
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPixelSize(13);
    painter.setFont(font);
    int y = 5;
    for (const auto &[caption, image] : items) {
        painter.setPen(Qt::white);
        painter.drawText(10, y + 16, caption);
        y += 24;
        // No smooth scaling is asked for, so enlarged pixels stay hard-edged squares. Transparent
        // parts of a picture show the grey of the sheet.
        painter.drawImage(QRect(10, y, image.width() * zoom, image.height() * zoom), image);
        y += image.height() * zoom + 10;
    }
    return sheet;
}

// Puts a widget into its hover state without a real pointer. sendEvent delivers the event before
// it returns, so a grab on the next line already sees its effect.
void Enter(QWidget *w)
{
    QEnterEvent event(QPointF(3, 3), QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)));
    QApplication::sendEvent(w, &event);
}

// A stand-in tool cell picture: a camera on a transparent ground, drawn here.
imagekit::Picture CameraPicture()
{
    QImage image(48, 48, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so the ground has to be cleared before the camera is
    // drawn on it.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(40, 90, 160));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(4, 14, 40, 26), 5, 5);
    p.drawRect(QRectF(16, 9, 16, 6));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(24, 27), 9, 9);
    p.setBrush(QColor(20, 40, 80));
    p.drawEllipse(QPointF(24, 27), 5, 5);
    // Painting is ended by hand because p would otherwise still be active on the image when it is
    // handed on in the return.
    p.end();
    return imagekit::Picture(image);
}

// Draws the gradient, box and text functions straight onto images, without widgets. Each painter
// lives in its own block, so it has finished with its image before Sheet reads it.
void DrawingOperations()
{
    DrawStyle style;
    QImage vertical(120, 100, QImage::Format_RGB32);
    {
        QPainter p(&vertical);
        FillVerticalGradient(p, QRect(0, 0, 60, 100), style, colours::kGradientLight, colours::kGradientDark);
        // The right half swaps the two colours, so both directions of the gradient stand side by
        // side for comparison.
        FillVerticalGradient(p, QRect(60, 0, 60, 100), style, colours::kGradientDark, colours::kGradientLight);
    }
    QImage glass(240, 32, QImage::Format_RGB32);
    {
        QPainter p(&glass);
        FillGlassGradient(p, glass.rect(), style);
    }
    QImage horizontal(240, 20, QImage::Format_RGB32);
    {
        QPainter p(&horizontal);
        FillHorizontalGradient(p, horizontal.rect(), style);
    }
    QImage boxes(240, 40, QImage::Format_RGB32);
    // The bar below covers 30 of the 40 rows; the white fill gives the rest a defined colour.
    boxes.fill(Qt::white);
    {
        QPainter p(&boxes);
        FillGlassGradient(p, QRect(0, 0, 240, 30), style);
        FillRoundBox(p, style, QColor(230, 230, 255), 4, 1, 60, 24);
        // An alpha of 90 out of 255 lets the glass bar show through this box, which the two opaque
        // ones beside it do not.
        FillRoundBox(p, style, QColor(0, 0, 0, 90), 80, 1, 60, 24);
        FillRoundBox(p, style, QColor(230, 230, 255), 160, 1, 12, 12);
    }
    QImage glow(320, 70, QImage::Format_RGB32);
    {
        QPainter p(&glow);
        FillGlassGradient(p, QRect(0, 0, 320, 32), style);
        DrawGlowText(style, p, QStringLiteral("图像采集 Capture"), 10, 0, 24);
        p.fillRect(QRect(0, 34, 320, 36), Qt::black);
        DrawGlowText(style, p, QStringLiteral("预览 属性 文字识别"), 10, 38, 16);
    }
    Save(Sheet({{QStringLiteral("vertical: light to dark, dark to light"), vertical},
                {QStringLiteral("glass, 32 rows"), glass},
                {QStringLiteral("horizontal"), horizontal},
                {QStringLiteral("round boxes: lavender, translucent black, small"), boxes},
                {QStringLiteral("glow text 24 on a bar, 16 on black"), glow}}),
         QStringLiteral("drawing.png"));
}

void LensPictures()
{
    const imagekit::Picture normal = CameraPicture();
    imagekit::Picture bulged, pinched;
    BulgeImage(normal, bulged, 20, 24, 24);
    PinchImage(normal, pinched, 20, 24, 24);
    // Three pictures of 48 pixels with two gaps of 10 make 164 pixels. They start at 0, 58 and
    // 116, and the last ends at 116 + 48 = 164, the full width.
    QImage row(48 * 3 + 20, 48, QImage::Format_ARGB32);
    row.fill(QColor(200, 220, 240));
    {
        QPainter p(&row);
        p.drawImage(0, 0, normal.View());
        p.drawImage(58, 0, bulged.View());
        p.drawImage(116, 0, pinched.View());
    }
    Save(Sheet({{QStringLiteral("tool cell: normal, bulged (hover), pinched (pressed)"), row}}, 3),
         QStringLiteral("lens.png"));
}

// Takes the window bar through its states one after another on the same object. The states build
// on each other, so the order of the steps decides what each picture shows.
void WindowBar()
{
    std::vector<std::pair<QString, QImage>> items;
    // -1 has all bits set and so turns on every flag; the second value sets just the two flags
    // named.
    for (const int flags : {-1, CXWinBar::kFlagHasBar | CXWinBar::kFlagMinimise}) {
        Host window;
        window.resize(420, 40);
        int barFlags = flags;
        // The bar is a child of window but lives on the stack, so it must be declared after it. It
        // is then destroyed first and leaves its parent; the other way round, the window would try
        // to delete an object it does not own.
        CXWinBar bar(barFlags, &window);
        bar.setGeometry(0, 0, 400, 32);
        bar.SetTitle(QStringLiteral("图像采集"));
        window.show();
        const QString which = flags == -1 ? QStringLiteral("all buttons") : QStringLiteral("no maximise");
        items.push_back({which + QStringLiteral(", normal"), bar.grab().toImage()});
        Enter(bar.Button(CXWinBar::kCloseId));
        items.push_back({which + QStringLiteral(", close hovered"), bar.grab().toImage()});
        QTest::mousePress(bar.Button(CXWinBar::kMinimiseId), Qt::LeftButton, {}, QPoint(5, 5));
        items.push_back({which + QStringLiteral(", minimise pressed"), bar.grab().toImage()});
        // The release lands at row 50, further down than the 32-row bar reaches, so it ends the
        // press away from the button. It has to come before the button is disabled below, since Qt
        // gives a disabled widget no mouse events.
        QTest::mouseRelease(bar.Button(CXWinBar::kMinimiseId), Qt::LeftButton, {}, QPoint(50, 50));
        bar.SetMaximised(true);
        bar.Button(CXWinBar::kMinimiseId)->setEnabled(false);
        items.push_back({which + QStringLiteral(", maximised, minimise disabled"), bar.grab().toImage()});
    }
    {
        Host window;
        window.resize(420, 40);
        CXWinBar bar(-1, &window);
        bar.setGeometry(0, 0, 400, 32);
        // The window is not shown here; grab renders a hidden widget too.
        items.push_back({QStringLiteral("empty title"), bar.grab().toImage()});
    }
    Save(Sheet(items), QStringLiteral("winbar.png"));
    QImage glyphs(QStringLiteral(":/res/132.png"));
    QImage close(QStringLiteral(":/res/3.png"));
    // Checked here because Save would not notice: Sheet draws a null image as a caption with
    // nothing under it and still returns a valid picture.
    if (glyphs.isNull() || close.isNull())
        Fail(QStringLiteral("the window bar glyph resources are missing"));
    Save(Sheet({{QStringLiteral("resource 132"), glyphs}, {QStringLiteral("resource 3"), close}}, 3),
         QStringLiteral("glyphs.png"));
}

// Collects several small widgets in one sheet. Each block has its own window, which owns the
// widget made with new and deletes it at the end of the block; the pictures taken stay behind in
// items.
void ButtonsSeparatorAndTabs()
{
    std::vector<std::pair<QString, QImage>> items;
    {
        Host window;
        window.resize(200, 40);
        auto *button = new CRichButton(QStringLiteral("默认值"), &window);
        button->setGeometry(10, 5, 100, 28);
        button->SetColours(QColor(230, 230, 255), QColor(115, 115, 127));
        window.show();
        items.push_back({QStringLiteral("rich button"), button->grab().toImage()});
        // The button is held down while the picture is taken. The release follows afterwards, so
        // that the widget is not destroyed in the middle of a press.
        QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
        items.push_back({QStringLiteral("rich button held"), button->grab().toImage()});
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    }
    {
        Host window;
        window.resize(300, 8);
        auto *bar = new CQSeprator(&window);
        bar->setGeometry(0, 0, 300, 8);
        items.push_back({QStringLiteral("separator"), bar->grab().toImage()});
    }
    {
        Host window;
        window.resize(360, 120);
        auto *strip = new CTabManager(&window);
        strip->setGeometry(0, 0, 360, 120);
        for (const char *caption : {"预览", "属性", "文字识别", "条码"})
            strip->AddPage<CTabCellView>()->SetCaption(QString::fromUtf8(caption));
        window.show();
        items.push_back({QStringLiteral("tab strip, first tab"), strip->grab().toImage()});
        strip->grab();
        // Pages count from 0, so Page(2) is the third caption. The click goes to the strip itself,
        // at the centre of the rectangle that page's tab takes up in it.
        QTest::mouseClick(strip, Qt::LeftButton, {}, strip->Page(2)->TabRect().center());
        items.push_back({QStringLiteral("tab strip, third tab"), strip->grab().toImage()});
    }
    {
        Host window;
        window.resize(100, 60);
        auto *cell = new CToolCellButton(&window);
        const imagekit::Picture normal = CameraPicture();
        imagekit::Picture bulged, pinched;
        BulgeImage(normal, bulged, 20, 24, 24);
        PinchImage(normal, pinched, 20, 24, 24);
        cell->SetPictures(normal.View(), bulged.View(), pinched.View());
        cell->setGeometry(10, 5, 48, 48);
        // The whole window is grabbed in this block, not just the cell, so that the transparent
        // parts of the camera appear over a filled background as they would in use.
        window.setAutoFillBackground(true);
        window.show();
        items.push_back({QStringLiteral("tool cell, normal"), window.grab().toImage()});
        Enter(cell);
        items.push_back({QStringLiteral("tool cell, hover"), window.grab().toImage()});
        QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(5, 5));
        items.push_back({QStringLiteral("tool cell, pressed"), window.grab().toImage()});
        QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(5, 5));
    }
    Save(Sheet(items), QStringLiteral("controls.png"));
}

// Uses show, which returns at once, where exec would wait for someone to close the dialog. The
// sheet is drawn at actual size.
void FramedDialogAndNotice()
{
    CQDiaglog dialog;
    dialog.setWindowTitle(QStringLiteral("选项"));
    dialog.resize(420, 260);
    dialog.show();
    const QImage normal = dialog.grab().toImage();
    CGlobalNotice notice;
    notice.SetNoticeText(QStringLiteral("按 ESC 键退出全屏"));
    notice.show();
    // grab takes the widget's own pixels; an opacity that the window system applies to the whole
    // window is not part of them, which is why the caption mentions it.
    const QImage hint = notice.grab().toImage();
    Save(Sheet({{QStringLiteral("framed dialog"), normal}, {QStringLiteral("notice (shown at 178/255 opacity)"), hint}}, 1),
         QStringLiteral("framed.png"));
}

} // namespace

// The main tool bar as the main window sets it up, and its pictures large.
void MainToolBar()
{
    // The height of 85 appears three times, for the window, the bar's own setting and its
    // geometry, and has to be changed in all of them together.
    Host window;
    window.resize(640, 85);
    auto *bar = new CMainTool(&window);
    bar->SetCellSize(60);
    bar->SetBarHeight(85);
    bar->SetLeftMargin(30);
    bar->SetTopMargin(6);
    bar->setGeometry(0, 0, 640, 85);
    bar->AddCommandCells();
    window.show();
    std::vector<std::pair<QString, QImage>> items{{QStringLiteral("main tool bar"), bar->grab().toImage()}};
    // The enter event goes to the button inside the cell, but the whole bar is grabbed, because
    // grab includes the children and shows the hovered cell next to its neighbours.
    Enter(bar->Cell(3).Button());
    items.push_back({QStringLiteral("image capture hovered"), bar->grab().toImage()});
    Save(Sheet(items, 1), QStringLiteral("maintool.png"));
}

// The picture property pane with a page picture: fitted, zoomed in by the wheel, and
// the property sheet of the file.
void PictureProperties()
{
    QImage page(1240, 1754, QImage::Format_RGB888);
    page.fill(QColor(244, 240, 230));
    QPainter painter(&page);
    painter.setPen(QColor(30, 30, 30));
    QFont font = painter.font();
    font.setPixelSize(48);
    painter.setFont(font);
    // Baselines run from 200 to 1550 in steps of 90, which makes 16 lines.
    for (int y = 200; y < 1600; y += 90)
        painter.drawText(QPoint(100, y), QStringLiteral("Tervio 预览 0123456789"));
    // Painted after the text, so it hides the left part of the lines with baselines 1280, 1370,
    // 1460 and 1550. It gives the preview a solid area of colour besides the thin strokes.
    painter.fillRect(QRect(100, 1250, 500, 350), QColor(176, 48, 32));
    painter.end();
    // Deletes the folder and the picture in it on leaving the function, on the early return too.
    // It is declared before the window, so the file is still there until the pane showing it is
    // gone.
    const QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/page.jpg");
    if (!imagekit::Picture(page, 300, 300).Save(path, core::ImageType::Jpeg)) {
        Fail(QStringLiteral("cannot write %1").arg(path));
        // Without the file the pane would have nothing to show, so the sheet is left out; Fail has
        // already counted it.
        return;
    }
    QWidget window;
    window.resize(700, 330);
    auto *pane = new CQPicProperty(&window);
    pane->setGeometry(window.rect());
    window.show();
    pane->ShowPicture(path);
    std::vector<std::pair<QString, QImage>> items{{QStringLiteral("preview, fitted"), pane->grab().toImage()}};
    // The view is looked up by its item id inside the pane. If there is none, the loop below does
    // not run and no wheel event is sent to a null widget.
    auto *view = platform::DlgItemAs<CSimpleView>(pane, CTabManager::kFirstPageId);
    for (int i = 0; i < 8 && view; ++i) {
        const QPointF at(view->width() / 2.0, view->height() / 2.0);
        // An angle delta of 120 is one notch of an ordinary wheel, so eight separate events act
        // like eight notches turned with the pointer at the middle of the view.
        QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
    }
    items.push_back({QStringLiteral("preview, eight wheel steps in"), pane->grab().toImage()});
    // The click below aims at the centre of a tab's rectangle, so the rectangles are brought up to
    // date first; an outdated one would send the click elsewhere.
    pane->UpdateTabRects();
    QTest::mouseClick(pane, Qt::LeftButton, {}, pane->Page(1)->TabRect().center());
    items.push_back({QStringLiteral("property sheet"), pane->grab().toImage()});
    Save(Sheet(items, 1), QStringLiteral("viewer.png"));
}

// QApplication has to exist before any widget is made or text is drawn, and the font substitutes
// are installed before the first sheet asks for a font. The folder must be known and present
// before the first Save.
int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    InstallFontSubstitutes();
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gallery");
    // mkpath creates missing parents as well and also succeeds when the folder is already there,
    // so repeated runs write into the same place.
    if (!QDir().mkpath(g_folder)) {
        Fail(QStringLiteral("cannot make %1").arg(g_folder));
        return 1;
    }
    DrawingOperations();
    LensPictures();
    WindowBar();
    ButtonsSeparatorAndTabs();
    FramedDialogAndNotice();
    MainToolBar();
    PictureProperties();
    std::printf("%s\n", qPrintable(QDir(g_folder).absolutePath()));
    // The count is reduced to 0 or 1 because the system keeps just the low eight bits of an exit
    // status: 256 failures would otherwise look like success.
    return g_failures ? 1 : 0;
}
