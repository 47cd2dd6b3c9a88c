#pragma once

#include "service/ServiceBackends.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>

class QLabel;
class QPushButton;

// One question of the web service to the user, in a small window of its own above the
// others: "ORIGIN wants to use the document camera" (allow once, always allow, refuse)
// or "ORIGIN wants to read the identity card on the reader" (allow, refuse). The origin
// is shown as plain text, as it came. Refuse is the default button; Esc and closing the
// window refuse too. Not modal: the program goes on meanwhile. UI thread.
class CConsentDlg : public QDialog
{
    Q_OBJECT
public:
    enum class Question { Camera, CardReading };
    enum class Answer { AllowOnce, AllowAlways, Refuse };

    CConsentDlg(Question question, const QString &origin, QWidget *parent = nullptr);

    QPushButton *AllowOnceButton() const { return m_allowOnce; }
    QPushButton *AllowAlwaysButton() const { return m_allowAlways; } // null for a card reading
    QPushButton *RefuseButton() const { return m_refuse; }
    QString Text() const;

signals:
    // Once, whichever way the window ends.
    void answered(CConsentDlg::Answer answer);

protected:
    void done(int result) override;

private:
    QLabel *m_text = nullptr;
    QPushButton *m_allowOnce = nullptr;
    QPushButton *m_allowAlways = nullptr;
    QPushButton *m_refuse = nullptr;
    Answer m_answer = Answer::Refuse;
    bool m_answered = false;
};

// The web service's questions to the user, one window at a time in the order they came.
// Every question gets exactly one answer: the user's, or a refusal when this object goes
// with questions still open. UI thread (the service's).
class ConsentWindows : public QObject, public service::ConsentPrompt
{
    Q_OBJECT
public:
    explicit ConsentWindows(QObject *parent = nullptr);
    ~ConsentWindows() override;

    void AskOrigin(const QString &origin, std::function<void(service::OriginDecision)> done) override;
    void AskCardReading(const QString &origin, std::function<void(bool allowed)> done) override;

    // The window on the screen, if any (tests and the tray).
    CConsentDlg *Current() const { return m_current; }

private:
    struct Pending
    {
        CConsentDlg::Question question;
        QString origin;
        std::function<void(CConsentDlg::Answer)> done;
    };
    void ShowNext();

    std::deque<Pending> m_queue;
    QPointer<CConsentDlg> m_current;
    std::function<void(CConsentDlg::Answer)> m_currentDone;
};
