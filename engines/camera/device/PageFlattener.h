#pragma once

#include <opencv2/core.hpp>

#include <vector>

// Why a photograph gave no page, or that it gave pages.
enum class PageOutcome {
    Pages, // one page, or with a spread split two, in reading order
    TooSmall, // the picture is too small to hold a readable page
    NoPage, // nothing stands out from the desk as a sheet of paper
    NoDesk, // the sheet fills the picture: a scan or an already cropped page
    NoText, // a sheet without lines of text (a blank sheet) to model its surface by
    TooLarge, // the memory for the flat page could not be had
};

// A page cut out of a photograph and laid flat, with the way back: where each of its
// pixels was taken from in the photograph.
struct FlatPage
{
    cv::Mat pixels;
    // The photograph's position of the output pixel (x, y) is found in these coarse maps
    // at (x / kMapStep, y / kMapStep), interpolated; see PhotoPoint.
    cv::Mat mapX, mapY; // CV_32F
    static constexpr int kMapStep = 8;
    // Where the page's point p (output pixels) lies in the photograph.
    cv::Point2f PhotoPoint(cv::Point2f p) const;
};

struct PageResult
{
    PageOutcome outcome = PageOutcome::NoPage;
    std::vector<FlatPage> pages;
    bool curved = false; // the sheet was modelled as curved
    bool cropped = false; // a flat sheet, cut out exactly as automatic crop cuts it (DocumentFinder)
    bool spread = false; // split at the spine
    // One line saying what was found when there is no page (English, for the command line).
    const char *Reason() const;
};

// Finds the sheet of paper in a photograph of a desk and lays it flat: a page curled up
// towards the spine of a book, turned, lit unevenly, photographed from above by a
// document camera.
//
// The page's surface is modelled as a sheet bent about lines parallel to the spine: its
// height above the desk changes across the page, never along the spine. Seen from
// above, every line of the sheet parallel to the spine stays a straight line and is only
// magnified by its nearness to the camera, so the page's top and bottom edges, and every
// text line between them, rise and fall with that magnification. The top and bottom
// edges are fitted as smooth curves to the outline of the sheet and to the centres of
// its text lines (each text line a constant fraction of the way between them, solved by
// least squares); their distance gives the magnification, the magnification the height
// of the sheet over the desk, and the height the length of the curled sheet, which
// becomes the width of the flat page. The page is then remapped onto a flat rectangle at
// the resolution of its flattest part. A sheet whose surface turns out flat is cut out
// with its perspective straightened exactly as automatic crop does (DocumentFinder).
//
// A sheet running off the picture's edge, or a page filling the frame, is laid flat by
// its text lines alone where its edges are not seen. The flat page is then checked: it
// is kept only when its text lines come out straighter than the photograph's, with all
// its text and the shape of its outline; otherwise the sheet is cut out as it lies
// (cropped, not curved). Paper over the whole picture with straight lines on it is a
// scan (NoDesk).
//
// Pure function; safe from any thread; a hostile picture gives an outcome, never a crash.
class PageFlattener
{
public:
    enum class Spread {
        Single, // one page
        Split, // an open book: split at the spine into left and right page
        Detect, // split when the sheet looks like a spread (two text blocks about a spine)
    };
    static PageResult Flatten(const cv::Mat &photo, Spread spread = Spread::Single);

    // The camera's assumed focal length in units of the picture's long side (a document
    // camera's lens sees about 53 degrees across).
    static constexpr double kFocalLength = 1.0;
    // Pictures are analysed at most this large on their long side.
    static constexpr int kWorkSide = 1400;
    // Smaller pictures hold no readable page.
    static constexpr int kMinSide = 64;
};
