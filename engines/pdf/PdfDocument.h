#pragma once

#include "core/PictureHeader.h"

#include "core/AtomicFile.h"
#include "core/FileStamp.h"

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// One PDF document being composed: pages that show pictures, built as a qpdf object
// tree and written by PDF_end_document, which writes the objects itself (PdfFileWriter)
// so that each picture's data goes into the file once, without being buffered. Failures
// are thrown as PdfError. A picture file is read only while the document is written: a
// JPEG is copied into the document as it is, file to file; any other picture is decoded
// and compressed one at a time.
// Used from one thread at a time (the owner of its handle).
class PdfFileWriter;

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

    // Appends every page of the PDF file at path, as it is, and returns how many.
    int ImportPages(const std::string &path);

private:
    struct Image
    {
        core::PictureHeader header;
        int channels = 0;            // of the pixels written: 1 grey, 3 RGB, 4 CMYK
        QPDFObjectHandle stream;
        std::string resourceName;    // once placed on a page
    };
    // Where the data of an image stream comes from when the document is written.
    struct PictureSource
    {
        std::string path;
        core::PictureHeader opened;
        int channels = 0;
        int counted = 0;             // its place in the progress count
        core::FileStamp checked;     // a JPEG file as it was when its data was checked
    };

    enum class Scope { Object, Document, Page };
    QPDFObjectHandle HiddenTextFont();
    void CloseText();
    void Require(Scope scope, const char *what) const;
    Image &ImageAt(int image);

    void PictureWritten(int picture);
    void WriteObjects(PdfFileWriter &out);
    void WriteStream(PdfFileWriter &out, QPDFObjectHandle stream);
    void WriteJpeg(PdfFileWriter &out, QPDFObjectHandle dictionary, const PictureSource &source);
    void WritePixels(PdfFileWriter &out, QPDFObjectHandle dictionary, const PictureSource &source);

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
    std::map<int, PictureSource> m_sources; // by the object number of the image stream
    // PDF files whose pages were imported: their objects are read from them when the
    // document is written.
    std::vector<std::unique_ptr<QPDF>> m_imported;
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
