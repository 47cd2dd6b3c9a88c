/*
 * Asks the user, one window at a time, whether a caller may use the camera or read an identity
 * card, and hands the choice to the callback given with the question. AskOrigin and AskCardReading
 * queue the question and return without waiting for the answer. ShowNext opens the front one as a
 * CConsentDlg, whose answered signal runs the callback and then queues ShowNext for the one
 * behind. A question that ends without an allow button being pressed counts as refused.
 */
#include "ConsentWindows.h"

#include "ProgramIcon.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// In pixels: a long origin wraps within the text's width.
constexpr int kTextWidth = 340;
constexpr int kIconSize = 48;
constexpr int kMargin = 16;

QPushButton *MakeButton(QWidget *parent, const QString &text, QBoxLayout *row)
{
    auto *button = new QPushButton(text, parent);
    // Drops the mnemonic marker, so "拒绝(&R)" is announced as "拒绝(R)".
    button->setAccessibleName(QString(text).remove(QLatin1Char('&')));
    // Otherwise a button in a dialog becomes the default on taking focus, and Enter would follow
    // the focus to an allow button.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

} // namespace

CConsentDlg::CConsentDlg(Question question, const QString &origin, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QCoreApplication::translate("CTervioDlg", "Lumo影像扫描仪软件"));
    setWindowIcon(ProgramIcon());
    // Above the browser that asked, and without a parent when the main window is hidden.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);

    const QString who = origin.isEmpty() ? tr("本机上的一个程序") : origin;
    m_text = new QLabel(this);
    m_text->setTextFormat(Qt::PlainText); // a page's origin is never markup
    m_text->setWordWrap(true);
    m_text->setFixedWidth(kTextWidth);
    m_text->setText(question == Question::Camera ? tr("%1 想使用文档摄像头。").arg(who)
                                                 : tr("%1 想读取读卡器上的身份证。").arg(who));
    m_text->setAccessibleName(m_text->text());
    setAccessibleName(windowTitle());
    setAccessibleDescription(m_text->text());

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    // Only the camera question offers a lasting permission; for card reading m_allowAlways is not
    // made, hence the test before it is connected.
    if (question == Question::Camera) {
        m_allowOnce = MakeButton(this, tr("允许一次(&O)"), buttons);
        m_allowAlways = MakeButton(this, tr("始终允许(&A)"), buttons);
    } else {
        m_allowOnce = MakeButton(this, tr("允许(&A)"), buttons);
    }
    m_refuse = MakeButton(this, tr("拒绝(&R)"), buttons);
    // Enter refuses: allowing takes a deliberate choice.
    m_refuse->setDefault(true);
    m_refuse->setFocus();

    auto *icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(kIconSize, kIconSize));
    icon->setAccessibleName(QStringLiteral("Tervio"));
    icon->setTextFormat(Qt::PlainText);
    icon->setAlignment(Qt::AlignTop);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addSpacing(kIconSize / 3);
    top->addWidget(m_text, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);
    layout->addLayout(top);
    layout->addLayout(buttons);
    // The window takes its layout's size, growing taller when a long origin wraps, and cannot be
    // resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_allowOnce, &QPushButton::clicked, this, [this] {
        // Set before accept(), which enters done(), where m_answer is emitted.
        m_answer = Answer::AllowOnce;
        accept();
    });
    if (m_allowAlways)
        connect(m_allowAlways, &QPushButton::clicked, this, [this] {
            m_answer = Answer::AllowAlways;
            accept();
        });
    connect(m_refuse, &QPushButton::clicked, this, &QDialog::reject);
}

QString CConsentDlg::Text() const { return m_text->text(); }

// Escape and the window's close button arrive here as a rejection too. m_answered is set ahead of
// the signal, so a second call while a slot runs cannot answer twice.
void CConsentDlg::done(int result)
{
    if (!m_answered) {
        m_answered = true;
        emit answered(result == QDialog::Accepted ? m_answer : Answer::Refuse);
    }
    QDialog::done(result);
}

ConsentWindows::ConsentWindows(QObject *parent) : QObject(parent) {}

ConsentWindows::~ConsentWindows()
{
    // Questions nobody answered are refused, each once.
    std::function<void(CConsentDlg::Answer)> current = std::move(m_currentDone);
    if (m_current) {
        // Cut first, so that the lambda in ShowNext cannot run during destruction and the refusal
        // below is the one answer given.
        disconnect(m_current, nullptr, this, nullptr);
        delete m_current.data();
    }
    if (current)
        current(CConsentDlg::Answer::Refuse);
    // The loop walks a local queue, so a callback that adds to m_queue cannot upset the iteration.
    std::deque<Pending> queue;
    queue.swap(m_queue);
    for (Pending &pending : queue)
        pending.done(CConsentDlg::Answer::Refuse);
}

void ConsentWindows::AskOrigin(const QString &origin, std::function<void(service::OriginDecision)> done)
{
    m_queue.push_back({CConsentDlg::Question::Camera, origin, [done = std::move(done)](CConsentDlg::Answer answer) {
                           done(answer == CConsentDlg::Answer::AllowAlways ? service::OriginDecision::AllowAlways
                                    : answer == CConsentDlg::Answer::AllowOnce ? service::OriginDecision::AllowOnce
                                                                               : service::OriginDecision::Refuse);
                       }});
    ShowNext();
}

void ConsentWindows::AskCardReading(const QString &origin, std::function<void(bool)> done)
{
    m_queue.push_back({CConsentDlg::Question::CardReading, origin,
                       [done = std::move(done)](CConsentDlg::Answer answer) {
                           done(answer == CConsentDlg::Answer::AllowOnce);
                       }});
    ShowNext();
}

void ConsentWindows::ShowNext()
{
    // With questions A and B queued, A is shown and B waits here until A's answer calls this
    // again.
    if (m_current || m_queue.empty())
        return;
    Pending next = std::move(m_queue.front());
    m_queue.pop_front();
    m_currentDone = std::move(next.done);
    m_current = new CConsentDlg(next.question, next.origin);
    connect(m_current, &CConsentDlg::answered, this, [this](CConsentDlg::Answer answer) {
        // State is cleared before the callback runs, so a callback that asks anew gets its window
        // at once; the queued ShowNext then finds m_current set and returns.
        std::function<void(CConsentDlg::Answer)> done = std::move(m_currentDone);
        m_currentDone = nullptr;
        m_current = nullptr;
        if (done)
            done(answer);
        // The next question once this window has gone.
        QMetaObject::invokeMethod(this, &ConsentWindows::ShowNext, Qt::QueuedConnection);
    });
    m_current->show();
    m_current->raise();
    m_current->activateWindow();
}
