#pragma once

#include "core/PictureHeader.h"

#include "core/AtomicFile.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One PDF document being composed: pages that show pictures, built as a qpdf object
// tree and written by PDF_end_document. Failures are thrown as PdfError. Picture data
// is attached as stream data providers, so a picture file is read only while the
// document is written and only one picture is in memory at a time.
// Used from one thread at a time (the owner of its handle).
class PdfDocument
{
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument &) = delete;
    PdfDocument &operator=(const PdfDocument &) = delete;

    void SetParameter(const std::string &key, const std::string &value);
    bool ReturnsErrors() const { return m_returnErrors; }

    // Told after each picture is written by EndDocument; false cancels the writing.
    void SetProgress(std::function<bool(int written, int total)> progress) { m_progress = std::move(progress); }
    void BeginDocument(const std::string &path);
    void EndDocument();
    // Drops an open document without leaving a file.
    void Abandon();

    void SetInfo(const std::string &key, const std::string &value);

    void BeginPage(double width, double height);
    void EndPage();

    int OpenImage(const std::string &type, const std::string &path);
    void PlaceImage(int image, double x, double y, double scale);
    void CloseImage(int image);

    void AddHiddenWord(double x, double y, double width, double height, const std::string &utf8);

private:
    struct Image
    {
        core::PictureHeader header;
        int channels = 0;            // of the pixels written: 1 grey, 3 RGB, 4 CMYK
        QPDFObjectHandle stream;
        std::string resourceName;    // once placed on a page
    };

    enum class Scope { Object, Document, Page };
    QPDFObjectHandle HiddenTextFont();
    void CloseText();
    void Require(Scope scope, const char *what) const;
    Image &ImageAt(int image);

    void PictureWritten(int picture);

    bool m_returnErrors = false;
    std::function<bool(int, int)> m_progress;
    int m_picturesWritten = 0;
    int m_pictureCount = 0;
    std::vector<bool> m_written;
    Scope m_scope = Scope::Object;
    std::map<std::string, std::string> m_info;
    std::unique_ptr<QPDF> m_pdf;
    core::AtomicFile m_output;
    std::map<int, Image> m_images;
    int m_nextImage = 0;
    int m_nextResource = 0;
    // The page being drawn.
    QPDFObjectHandle m_page;
    QPDFObjectHandle m_xobjects;
    std::string m_content;
    // Hidden text: the font, made with the first word, shared by every page.
    std::string m_textFontPath;
    QPDFObjectHandle m_hiddenFont;
    bool m_pageHasText = false; // the page uses the font
    bool m_textOpen = false;    // a text object is open in the page's content
    double m_textSize = -1;
    double m_textX = 0, m_textY = 0; // where the last word of the text object starts
};
