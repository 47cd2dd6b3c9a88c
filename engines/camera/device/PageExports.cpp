// The page flattening operations of the engine's C interface.

#include "PageFlattener.h"
#include "PageOrientation.h"
#include "PictureMat.h"
// With the text recognition half in the library, Tesseract decides which way up the
// pages lie whose print alone does not tell.
#if __has_include("ScriptOrientation.h")
#include "ScriptOrientation.h"
#define TERVIO_PAGES_ASK_TESSERACT 1
#endif
#include "ZadidIrur.h"

#include "core/PictureCodec.h"
#include "core/PixelBuffer.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

struct PageSet
{
    PageResult result;
    std::string reason;
    int dpiX = 0, dpiY = 0;
    std::vector<uint8_t> jpeg;
};

std::mutex g_setsMutex;
std::unordered_set<PageSet *> &Sets()
{
    static std::unordered_set<PageSet *> sets;
    return sets;
}

PageSet *Lookup(TvPages handle)
{
    std::lock_guard lock(g_setsMutex);
    const auto it = Sets().find(reinterpret_cast<PageSet *>(handle));
    return it == Sets().end() ? nullptr : *it;
}

} // namespace

extern "C" {

TvPages FindPagesInPicture(const char *picturePath, int book)
{
    try {
        auto set = std::make_unique<PageSet>();
        cv::Mat picture;
        if (!picturePath || !picturemat::Load(picturePath, picture, set->dpiX, set->dpiY)) {
            set->reason = "cannot be read as a picture";
        } else {
            // A page photographed sideways or upside down (its file saying nothing about
            // it; a tag has been applied on loading) is turned upright first, so that
            // its lines run across as the flattening expects and the page is written
            // upright.
#ifdef TERVIO_PAGES_ASK_TESSERACT
            ScriptOrientation detection;
            const int turns = UprightTurns(picture, detection);
#else
            const int turns = pageorientation::Measure(picture).quarterTurns;
#endif
            if (turns != 0) {
                picture = pageorientation::Turned(picture, turns);
                if (turns % 2 != 0)
                    std::swap(set->dpiX, set->dpiY);
            }
            set->result
                = PageFlattener::Flatten(picture, book ? PageFlattener::Spread::Split : PageFlattener::Spread::Single);
            if (set->result.outcome != PageOutcome::Pages)
                set->reason = set->result.Reason();
        }
        std::lock_guard lock(g_setsMutex);
        Sets().insert(set.get());
        return reinterpret_cast<TvPages>(set.release());
    } catch (...) {
        return 0;
    }
}

int PagesCount(TvPages handle)
{
    const PageSet *set = Lookup(handle);
    return set && set->result.outcome == PageOutcome::Pages ? int(set->result.pages.size()) : 0;
}

const char *PagesReason(TvPages handle)
{
    const PageSet *set = Lookup(handle);
    return set ? set->reason.c_str() : "";
}

const uint8_t *PagesJpeg(TvPages handle, int index, int quality, size_t *size)
{
    PageSet *set = Lookup(handle);
    if (!set || index < 0 || index >= PagesCount(handle))
        return nullptr;
    try {
        const cv::Mat &pixels = set->result.pages[size_t(index)].pixels;
        core::PixelView view;
        view.pixels = pixels.data;
        view.width = pixels.cols;
        view.height = pixels.rows;
        view.stride = pixels.step;
        view.format = pixels.channels() == 1 ? core::PixelFormat::Grey8 : core::PixelFormat::Rgb888;
        set->jpeg.clear();
        if (!core::EncodePicture(
                view, core::ImageType::Jpeg, set->dpiX, set->dpiY, std::clamp(quality, 1, 100), set->jpeg))
            return nullptr;
    } catch (...) {
        return nullptr;
    }
    if (size)
        *size = set->jpeg.size();
    return set->jpeg.data();
}

void ReleasePages(TvPages handle)
{
    PageSet *set = nullptr;
    {
        std::lock_guard lock(g_setsMutex);
        const auto it = Sets().find(reinterpret_cast<PageSet *>(handle));
        if (it == Sets().end())
            return;
        set = *it;
        Sets().erase(it);
    }
    delete set;
}

} // extern "C"
