#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

// Photographs of book pages on a desk, made by the tests and benchmarks: a page of known
// text is printed, bent up towards the spine like the page of an open book, turned,
// lit unevenly and photographed from above by a pinhole camera, on a wooden desk.
// Needs a QGuiApplication (the text is drawn with Qt's fonts).
namespace pagephotos {

enum class Script { Latin, Chinese };

// The text printed on a page: lines of words as the page shows them.
struct PageText
{
    Script script = Script::Latin;
    std::vector<std::string> lines; // UTF-8
    // The text with all white space left out, to compare recognition with.
    std::string Squeezed() const;
};

// Fills a page with text from a fixed body of prose (English or Chinese), starting at
// paragraph `first`, broken into lines that fit `size` with text of `pixelSize`.
PageText Compose(Script script, int first, cv::Size size, int pixelSize);

// The page printed flat: dark text on white paper, RGB.
cv::Mat Print(const PageText &text, cv::Size size, int pixelSize);

// How the camera sees the desk and the pages on it.
struct Scene
{
    cv::Size frame {2000, 1500};
    double focal = 1.2; // focal length in units of the frame's long side
    double degrees = 0; // the page (or spread) turned anticlockwise as seen
    double rise = 0.2; // height of the sheet at the spine, in units of a page's width
    double curl = 0.4; // how far from the spine the sheet lifts off the desk, in page widths
    double light = 0.65; // light at the far side of the frame (1 at the near side)
    double desk = 95; // the desk's brightness (0 to 255, before the light falls on it)
    bool greyDesk = false; // a grey desk (a light office desk, or with desk low a dark cloth) instead of brown wood
    double cover = 0; // an open book's cover showing this far around its pages (in page widths), flat on the desk
    double pageScale = 0.8; // desk pixels (as the camera sees the desk) per printed pixel
    cv::Point2d offset {0, 0}; // the sheet's centre from the frame's centre, in frame pixels
    bool spineOnLeft = false; // a single page: its spine side
    unsigned seed = 1;
};

// The photograph of one page (pages.size() == 1) or of an open book (left and right
// page). The sheet is bent about lines parallel to its sides; each page lifts off the
// desk within `curl` of the spine, to `rise` at the spine.
cv::Mat Photograph(const std::vector<cv::Mat> &pages, const Scene &scene);

// An empty desk as the same camera sees it.
cv::Mat EmptyDesk(const Scene &scene);

// Character error rate of recognised text against the truth: the edit distance between
// the two with white space left out, over the truth's length (UTF-8 aware).
double CharacterErrorRate(const std::string &recognised, const std::string &truth);

} // namespace pagephotos
