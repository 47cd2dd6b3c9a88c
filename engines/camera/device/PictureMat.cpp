#include "PictureMat.h"

#include "core/PictureCodec.h"
#include "core/PixelBuffer.h"
#include "core/PixelConversion.h"

#include <sys/stat.h>

namespace picturemat {

bool Load(const std::string &path, cv::Mat &picture, int &dpiX, int &dpiY)
{
    // Only regular files: a pipe or a device would block or fail in the reader.
    struct stat st
    {
    };
    core::PixelBuffer buffer;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)
        || !core::LoadPictureFile(path, core::ImageType::None, buffer) || buffer.IsNull())
        return false;
    core::PixelBuffer converted;
    const core::PixelBuffer *source = &buffer;
    if (buffer.Format() == core::PixelFormat::Indexed8) {
        converted = core::IsGreyPicture(buffer.View()) ? core::ConvertToGrey(buffer.View())
                                                       : core::ConvertToRgb(buffer.View());
        source = &converted;
    } else if (buffer.Format() == core::PixelFormat::Argb32) {
        converted = core::FlattenOnWhite(buffer.View(), 127);
        source = &converted;
    }
    if (source->IsNull())
        return false;
    const int type = source->Format() == core::PixelFormat::Grey8 ? CV_8UC1 : CV_8UC3;
    // The matrix views the buffer, which dies here: copied out.
    const cv::Mat view(
        source->Height(), source->Width(), type, const_cast<uint8_t *>(source->View().pixels), source->Stride());
    picture = view.clone();
    dpiX = buffer.dpiX;
    dpiY = buffer.dpiY;
    return true;
}

} // namespace picturemat
