#pragma once

#include "platform/MessageTarget.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class CThumbnailView;
namespace imagekit {
class Picture;
}

// The thumbnail strip of the capture window: a borderless child dialog that holds one
// CThumbnailView over its whole area, hands it each photograph as it is saved, and
// opens a picture that the view double-clicks with the desktop's default program. It
// draws nothing itself. Owned, placed and shown by the capture window; UI thread.
class CThumNailPane : public QWidget, public platform::MessageTarget
{
    Q_OBJECT
public:
    static constexpr int kTemplateId = 138;
    static constexpr int kViewId = 214307;

    // Opens a picture file. The default hands it to the desktop's default program for
    // its type and does not wait for it.
    using Opener = std::function<void(const QString &path)>;
    static void OpenWithDefaultProgram(const QString &path);

    explicit CThumNailPane(QWidget *parent = nullptr, Opener open = OpenWithDefaultProgram);

    // Makes the pane a child of parent and builds it once: its view, filling it. False
    // without a parent or when the view cannot be made.
    bool Create(QWidget *parent);
    // The view once the pane is built, otherwise null.
    CThumbnailView *View() const { return m_view; }
    // The photograph just saved at path, as it was saved; the picture is read during
    // the call only. Nothing happens before the view exists.
    void AddPicture(const QString &path, const imagekit::Picture &picture);

    intptr_t OnMessage(const platform::Message &message) override;

protected:
    virtual bool OnInitDialog();
    void resizeEvent(QResizeEvent *event) override;

private:
    Opener m_open;
    QPointer<CThumbnailView> m_view;
};
