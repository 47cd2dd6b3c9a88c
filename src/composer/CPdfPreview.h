#pragma once

#include <QImage>
#include <QMutex>
#include <QRect>
#include <QWidget>

// The PDF composer's preview: the picture of the selected list entry, as large as fits,
// centred on white. Keeps its own copy of the picture, guarded by a lock while it is
// replaced or painted. Owned by the composer, UI thread.
class CPdfPreview : public QWidget
{
    Q_OBJECT
public:
    explicit CPdfPreview(QWidget *parent = nullptr);

    // Shows a copy of the picture; a null picture leaves the preview white.
    void SetPicture(const QImage &picture);
    bool HasPicture() const { return m_hasPicture; }
    QRect Target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Fit();

    QMutex m_lock;
    QImage m_picture;
    bool m_hasPicture = false;
    QRect m_target;
};
