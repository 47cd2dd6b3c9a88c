#pragma once

#include <QFrame>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

class QLabel;
class QPushButton;

// A short notice along the bottom of a window after the program wrote a file: it names
// the file and offers to open it and to open the folder that holds it, both through the
// desktop's own handler for them, and a button to close it. It hides itself after
// kShowMs unless the pointer or the keyboard focus is on it. The host window owns it;
// it keeps itself along the bottom edge of the host, or of the host's child `over` when
// one is given (so that it covers none of the window's buttons), as they change size.
// UI thread.
class CSavedNotice : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kShowMs = 12000;

    explicit CSavedNotice(QWidget *host, QWidget *over = nullptr);
    // Along the bottom of the area of the host that area() gives, asked each time the
    // host changes size.
    CSavedNotice(QWidget *host, std::function<QRect()> area);

    // Shows the notice for the file just written, in front of the host's other children.
    void ShowSaved(const QString &path);
    QString Path() const { return m_path; }
    QString Text() const;

    // What opens a file or a folder; the desktop's handler (QDesktopServices) unless a
    // test gives its own.
    void SetOpener(std::function<bool(const QUrl &)> opener) { m_open = std::move(opener); }

    // Takes its place again; for a host that lays out its children after it was resized
    // (the notice follows the resize itself, but before the host's own layout).
    void Reposition();

    QPushButton *OpenButton() const { return m_openFile; }
    QPushButton *OpenFolderButton() const { return m_openFolder; }
    QPushButton *CloseButton() const { return m_close; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void HideLater();

    QWidget *m_over = nullptr;
    std::function<QRect()> m_area;
    QString m_path;
    QLabel *m_label = nullptr;
    QPushButton *m_openFile = nullptr;
    QPushButton *m_openFolder = nullptr;
    QPushButton *m_close = nullptr;
    QTimer m_hideTimer;
    std::function<bool(const QUrl &)> m_open;
};
