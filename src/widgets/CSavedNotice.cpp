/*
 * Builds a bar that reports a saved file, keeps it along a bottom edge and hides it on a timer.
 * ShowSaved stores the path that both open buttons read later, then places, raises and shows the
 * bar and starts the timer. An event filter on the host, and on the covered child if there is one,
 * places it again when they move or change size. The pointer stops the timer on entering and
 * starts it afresh on leaving, and the timeout checks once more for use before it hides the bar.
 */
#include "CSavedNotice.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kMargin = 8;

} // namespace

CSavedNotice::CSavedNotice(QWidget *host, QWidget *over)
    : QFrame(host), m_over(over), m_open([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    setObjectName(QStringLiteral("savedNotice"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    QPalette look = palette();
    look.setColor(QPalette::Window, QColor(255, 250, 220));
    look.setColor(QPalette::WindowText, Qt::black);
    setPalette(look);
    setAccessibleName(tr("保存通知"));

    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setAccessibleName(tr("已保存的文件"));
    m_openFile = new QPushButton(tr("打开"), this);
    m_openFile->setObjectName(QStringLiteral("openFile"));
    m_openFile->setAccessibleName(tr("打开保存的文件"));
    m_openFolder = new QPushButton(tr("打开所在文件夹"), this);
    m_openFolder->setObjectName(QStringLiteral("openFolder"));
    m_openFolder->setAccessibleName(tr("打开所在文件夹"));
    m_close = new QPushButton(QStringLiteral("×"), this);
    m_close->setObjectName(QStringLiteral("closeNotice"));
    m_close->setAccessibleName(tr("关闭通知"));
    m_close->setToolTip(tr("关闭通知"));
    m_close->setFlat(true);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kMargin, 4, 4, 4);
    row->addWidget(m_label, 1);
    row->addWidget(m_openFile);
    row->addWidget(m_openFolder);
    row->addWidget(m_close);

    // The desktop may have nothing to open the file with: that is said in the notice
    // rather than nothing happening.
    connect(m_openFile, &QPushButton::clicked, this, [this] {
        // The path is read at click time, so one connection serves whichever file is shown. A
        // failed open keeps the notice up, its message replacing the file name.
        if (m_open(QUrl::fromLocalFile(m_path)))
            hide();
        else
            m_label->setText(tr("没有能打开“%1”的程序").arg(QFileInfo(m_path).fileName()));
    });
    connect(m_openFolder, &QPushButton::clicked, this, [this] {
        if (m_open(QUrl::fromLocalFile(QFileInfo(m_path).absolutePath())))
            hide();
        else
            m_label->setText(tr("无法打开文件夹“%1”").arg(QDir::toNativeSeparators(QFileInfo(m_path).absolutePath())));
    });
    connect(m_close, &QPushButton::clicked, this, &QWidget::hide);

    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kShowMs);
    // Keyboard focus does not stop the timer as the pointer does, so it is checked here, and a
    // notice in use gets another full interval. isAncestorOf gives false when no widget has the
    // focus.
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        // Not while it is being used.
        if (underMouse() || isAncestorOf(QApplication::focusWidget()))
            HideLater();
        else
            hide();
    });
    host->installEventFilter(this);
    if (m_over)
        m_over->installEventFilter(this);
    // A child that was not hidden explicitly would appear together with its host.
    hide();
}

// Delegates without a covered child, so only the host is watched; the area function then comes
// first in Reposition.
CSavedNotice::CSavedNotice(QWidget *host, std::function<QRect()> area) : CSavedNotice(host)
{
    m_area = std::move(area);
}

QString CSavedNotice::Text() const
{
    return m_label->text();
}

void CSavedNotice::ShowSaved(const QString &path)
{
    m_path = path;
    m_label->setText(tr("已保存：%1").arg(QFileInfo(path).fileName()));
    m_label->setToolTip(QDir::toNativeSeparators(path));
    setAccessibleDescription(m_label->text());
    Reposition();
    raise();
    show();
    HideLater();
}

void CSavedNotice::HideLater()
{
    // Starting a running timer restarts it, so a second save during the first notice gets the full
    // twelve seconds.
    m_hideTimer.start();
}

void CSavedNotice::Reposition()
{
    const QWidget *host = parentWidget();
    if (!host)
        return;
    // The area function wins over the covered child, and the host's whole rectangle is the last
    // choice.
    const QRect area = m_area ? m_area() : m_over ? m_over->geometry() : host->rect();
    const int height = sizeHint().height();
    // QRect::bottom() is the last row inside, hence the + 1. An area of rows 0 to 399 and a height
    // of 40 put the top at 399 + 1 - 40 - 8 = 352, which leaves 8 rows free below. An area
    // narrower than both margins gives width 0, not a negative one.
    setGeometry(
        area.left() + kMargin, area.bottom() + 1 - height - kMargin, std::max(area.width() - 2 * kMargin, 0), height);
}

bool CSavedNotice::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == parentWidget() || (m_over && watched == m_over))
        && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        Reposition();
    return QFrame::eventFilter(watched, event);
}

void CSavedNotice::enterEvent(QEnterEvent *event)
{
    m_hideTimer.stop();
    QFrame::enterEvent(event);
}

void CSavedNotice::leaveEvent(QEvent *event)
{
    HideLater();
    QFrame::leaveEvent(event);
}
