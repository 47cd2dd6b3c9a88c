#pragma once

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <unistd.h>

// Tells a start-up measurement when the first window has been painted: with
// TERVIO_FIRST_PAINT_FD naming an open file descriptor, one byte is written to it (and
// the descriptor closed) once the first paint of a top-level window of the given class
// has reached the screen. Without the variable nothing is installed. UI thread.
template <class Window> class FirstPaintReport : public QObject
{
public:
    static void InstallIfAsked(QApplication &application)
    {
        const char *text = std::getenv("TERVIO_FIRST_PAINT_FD");
        if (!text || !*text)
            return;
        char *end = nullptr;
        const long fd = std::strtol(text, &end, 10);
        if (*end != '\0' || fd < 3 || fd > 1023)
            return;
        application.installEventFilter(new FirstPaintReport(int(fd), &application));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_fd >= 0) {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (widget && widget->isWindow() && qobject_cast<Window *>(widget)) {
                // The paint is flushed to the screen when the repaint that sent this
                // event ends; the queued call runs after that.
                const int fd = m_fd;
                m_fd = -1;
                QTimer::singleShot(0, this, [this, fd] {
                    const char byte = 'p';
                    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
                    ::close(fd);
                    deleteLater();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    FirstPaintReport(int fd, QObject *parent) : QObject(parent), m_fd(fd) {}

    int m_fd;
};
