#pragma once

#include "core/PixelBuffer.h"

#include <QImage>
#include <QList>
#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcImageKit)

// Where the program's QImages meet the core codecs' plain buffers: decoded buffers
// become QImages without a copy, and a QImage is handed to an encoder as a view of its
// own rows. The core codecs' diagnostics go to the tervio.imagekit logging category at
// debug level. Safe to call from any thread.
namespace imagekit {

// The QImage format of a core pixel format.
QImage::Format QtFormatOf(core::PixelFormat format);

// A QImage that takes over the buffer's pixels (and its colour table) without copying;
// the QImage frees them when its last copy goes. Null for a null buffer.
QImage AdoptBuffer(core::PixelBuffer &&buffer);

// A QImage of the given size, or a null one when the size is outside the decode limits
// or the memory is not there.
QImage AllocateImage(int64_t width, int64_t height, QImage::Format format);

// A read-only view of a QImage for the core codecs: the image's own rows when it is one
// of the four formats a Picture holds, otherwise a converted copy (to ARGB32 when it has
// alpha and keepAlpha is set, else to RGB888). Null for a null image or when the
// conversion fails. Valid while this object and the image live unchanged.
class ImageView
{
public:
    explicit ImageView(const QImage &image, bool keepAlpha = true);
    const core::PixelView &View() const { return m_view; }
    bool IsNull() const { return m_view.IsNull(); }

private:
    QImage m_converted;
    QList<QRgb> m_colours;
    core::PixelView m_view;
};

// Makes sure every index used by an Indexed8 picture has a colour (opaque black for the
// missing ones), so that no later conversion reads past the colour table.
void PadColourTable(QImage &indexed);

} // namespace imagekit
