#pragma once

#include <QImage>
#include <QWidget>

#include <mutex>

// The photo box of the identity card dialog: a copy of the holder's photo, drawn at its
// natural size from the top-left corner on white. Its owner sizes and places it. The
// photo is kept under a lock of its own; painting and SetPhoto belong to the UI thread.
class CIDPhotoViewer : public QWidget
{
    Q_OBJECT
public:
    explicit CIDPhotoViewer(QWidget *parent = nullptr);

    // Copies the photo and repaints; an empty image clears the box.
    void SetPhoto(const QImage &photo);
    bool HasPhoto() const;
    QImage Photo() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    mutable std::mutex m_lock;
    QImage m_photo;
    bool m_hasPhoto = false;
};
