#include "PdfDocument.h"

#include "PdfError.h"
#include "PdfFileWriter.h"
#include "XPDFEnc.h"

#include "core/JpegCheck.h"
#include "core/PictureCodec.h"
#include "core/PixelConversion.h"

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <random>
#include <string_view>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using core::ImageType;

std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    std::string s(text);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

// The type a PDF_load_image type name asks for: a type's name or one of its extensions
// (lower case, as the library's callers write them), or "auto" for None.
std::optional<ImageType> TypeOfName(const std::string &name)
{
    if (name == "auto")
        return ImageType::None;
    for (const core::ImageTypeInfo &row : core::kImageTypes) {
        if (name == row.pdfName)
            return row.type;
        for (std::string_view extension : row.extensions)
            if (!extension.empty() && name == extension)
                return row.type;
    }
    return std::nullopt;
}

// The picture as the library writes it: 8-bit grey or RGB rows, an alpha channel
// laid over white; channels tells which. The rows as stored, as the header measured them:
// the placement on the page turns what needs turning.
bool LoadForPdf(const std::string &path, ImageType type, core::PixelBuffer &picture, int &channels)
{
    if (!core::LoadPictureFile(path, type, picture, false, core::PixelOrder::AsStored))
        return false;
    if (core::IsGreyPicture(picture.View())) {
        if (picture.Format() != core::PixelFormat::Grey8)
            picture = core::ConvertToGrey(picture.View());
        channels = 1;
        return !picture.IsNull();
    }
    if (picture.Format() == core::PixelFormat::Argb32)
        picture = core::FlattenOnWhite(picture.View(), 0);
    else if (picture.Format() != core::PixelFormat::Rgb888)
        picture = core::ConvertToRgb(picture.View());
    channels = 3;
    return !picture.IsNull();
}

struct FdCloser
{
    int fd;
    ~FdCloser() { ::close(fd); }
};

// A file's bytes to its end, however large it has grown since it was measured, into
// bytes (which may be longer); returns the count. The buffer is the caller's to keep, so
// that one allocation serves many files: a fresh one each time would cost a page fault
// per 4 KB.
size_t ReadWholeFile(int fd, const struct stat &info, const std::string &path, std::vector<unsigned char> &bytes)
{
    if (bytes.size() < size_t(info.st_size) + 1)
        bytes.resize(size_t(info.st_size) + 1);
    size_t size = 0;
    for (;;) {
        if (size == bytes.size())
            bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw PdfError(PDF_ERR_IMAGE_DATA, "Cannot read image file '" + path + "'");
        }
        if (n == 0)
            return size;
        size += size_t(n);
    }
}

std::string PdfDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "D:%Y%m%d%H%M%S", &local);
    const int offset = int(local.tm_gmtoff / 60);
    char zone[32];
    if (offset == 0)
        std::snprintf(zone, sizeof zone, "Z");
    else
        std::snprintf(zone, sizeof zone, "%c%02d'%02d'", offset < 0 ? '-' : '+', std::abs(offset) / 60 % 100, std::abs(offset) % 60);
    return std::string(text) + zone;
}

} // namespace

PdfDocument::PdfDocument() = default;

PdfDocument::~PdfDocument()
{
    Abandon();
}

void PdfDocument::SetParameter(const std::string &key, const std::string &value)
{
    if (key == "errorpolicy") {
        if (value != "return" && value != "exception")
            throw PdfError(PDF_ERR_PARAMETER, "Unknown value '" + value + "' for parameter 'errorpolicy'");
        m_returnErrors = value == "return";
    } else if (key == "hypertextencoding") {
        // Information texts arrive in the host's narrow code page, which is UTF-8.
        if (value != "host" && value != "unicode" && value != "utf8")
            throw PdfError(PDF_ERR_PARAMETER, "Unknown value '" + value + "' for parameter 'hypertextencoding'");
    } else if (key == "fakebold") {
        if (value != "true" && value != "false")
            throw PdfError(PDF_ERR_PARAMETER, "Unknown value '" + value + "' for parameter 'fakebold'");
    } else if (key == "textfont") {
        m_textFontPath = value;
    } else {
        throw PdfError(PDF_ERR_PARAMETER, "Unknown parameter '" + key + "'");
    }
}

void PdfDocument::Require(Scope scope, const char *what) const
{
    if (m_scope != scope) {
        static const char *const kNames[] = {"object", "document", "page"};
        throw PdfError(PDF_ERR_SCOPE, std::string(what) + " is not allowed in " + kNames[int(m_scope)] + " scope");
    }
}

void PdfDocument::BeginDocument(const std::string &path)
{
    Require(Scope::Object, "Beginning a document");
    std::string error;
    if (!m_output.Create(path, error))
        throw PdfError(PDF_ERR_FILE_CREATE, error);
    m_pdf = std::make_unique<QPDF>();
    m_pdf->setSuppressWarnings(true);
    m_pdf->emptyPDF();
    m_scope = Scope::Document;
}

void PdfDocument::SetInfo(const std::string &key, const std::string &value)
{
    if (key.empty() || key == "Producer" || key == "CreationDate" || key == "ModDate")
        throw PdfError(PDF_ERR_PARAMETER, "Document information key '" + key + "' cannot be set");
    m_info[key] = value;
}

void PdfDocument::BeginPage(double width, double height)
{
    Require(Scope::Document, "Beginning a page");
    if (!std::isfinite(width) || !std::isfinite(height) || width <= 0 || height <= 0)
        throw PdfError(PDF_ERR_PARAMETER, "Page size " + Number(width) + " x " + Number(height) + " is not valid");
    m_page = m_pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    m_page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    m_page.replaceKey("/MediaBox", QPDFObjectHandle::newArray(std::vector<QPDFObjectHandle>{
                                       QPDFObjectHandle::newInteger(0), QPDFObjectHandle::newInteger(0),
                                       QPDFObjectHandle::newReal(Number(width)), QPDFObjectHandle::newReal(Number(height))}));
    m_xobjects = QPDFObjectHandle::newDictionary();
    m_content.clear();
    m_scope = Scope::Page;
}

void PdfDocument::EndPage()
{
    Require(Scope::Page, "Ending a page");
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", m_xobjects);
    CloseText();
    if (m_pageHasText) {
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/TvHidden", m_hiddenFont);
        resources.replaceKey("/Font", fonts);
        m_pageHasText = false;
    }
    m_page.replaceKey("/Resources", resources);
    m_page.replaceKey("/Contents", QPDFObjectHandle::newStream(m_pdf.get(), m_content));
    QPDFPageDocumentHelper(*m_pdf).addPage(QPDFPageObjectHelper(m_page), false);
    m_page = QPDFObjectHandle();
    m_xobjects = QPDFObjectHandle();
    m_content.clear();
    for (auto &[handle, image] : m_images)
        image.resourceName.clear();
    m_scope = Scope::Document;
}

int PdfDocument::OpenImage(const std::string &type, const std::string &path)
{
    if (m_scope == Scope::Object)
        Require(Scope::Document, "Opening an image");
    const std::optional<ImageType> hint = TypeOfName(type);
    if (!hint)
        throw PdfError(PDF_ERR_PARAMETER, "Unknown image type '" + type + "'");
    const auto header = core::PictureHeader::Read(path, *hint);
    if (!header)
        throw PdfError(PDF_ERR_IMAGE_OPEN, "Cannot open image file '" + path + "'");

    Image image;
    image.header = *header;
    QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
    dictionary.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
    dictionary.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
    dictionary.replaceKey("/Width", QPDFObjectHandle::newInteger(header->width));
    dictionary.replaceKey("/Height", QPDFObjectHandle::newInteger(header->height));
    dictionary.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));

    PictureSource source{path, *header, 0, m_pictureCount, {}};
    if (header->type == ImageType::Jpeg) {
        // Embedded as it is, so broken data would only show in the reader's viewer.
        if (!core::JpegFileIsSound(path, &source.checked))
            throw PdfError(PDF_ERR_IMAGE_DATA, "Damaged JPEG data in '" + path + "'");
        image.channels = header->components;
        if (image.channels == 4 && header->adobeMarker) {
            // Adobe's CMYK JPEGs store the inks inverted.
            std::vector<QPDFObjectHandle> decode;
            for (int i = 0; i < 4; ++i) {
                decode.push_back(QPDFObjectHandle::newInteger(1));
                decode.push_back(QPDFObjectHandle::newInteger(0));
            }
            dictionary.replaceKey("/Decode", QPDFObjectHandle::newArray(decode));
        }
    } else {
        // The picture is decoded once here to be sure it can be, and again when the
        // document is written; its pixels are not kept in between.
        core::PixelBuffer picture;
        if (!LoadForPdf(path, header->type, picture, image.channels) || picture.Width() != header->width
            || picture.Height() != header->height)
            throw PdfError(PDF_ERR_IMAGE_OPEN, "Cannot read image file '" + path + "'");
    }
    static const char *const kSpaces[] = {"", "/DeviceGray", "", "/DeviceRGB", "/DeviceCMYK"};
    dictionary.replaceKey("/ColorSpace", QPDFObjectHandle::newName(kSpaces[image.channels]));
    // The stream holds only the dictionary: its data is written from the file when the
    // document is (WriteJpeg, WritePixels).
    image.stream = QPDFObjectHandle::newStream(m_pdf.get());
    image.stream.replaceDict(dictionary);
    source.channels = image.channels;
    m_sources.emplace(image.stream.getObjectID(), std::move(source));
    const int handle = m_nextImage++;
    m_images.emplace(handle, std::move(image));
    ++m_pictureCount;
    return handle;
}

int PdfDocument::ImportPages(const std::string &path)
{
    Require(Scope::Document, "Importing pages");
    // Only regular files: a pipe named like a document would wait for a writer.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        throw PdfError(PDF_ERR_IMAGE_OPEN, "Cannot open PDF file '" + path + "'");
    auto source = std::make_unique<QPDF>();
    source->setSuppressWarnings(true);
    std::vector<QPDFPageObjectHelper> pages;
    try {
        source->processFile(path.c_str());
        QPDFPageDocumentHelper helper(*source);
        // A page takes what it inherits from its page tree with it.
        helper.pushInheritedAttributesToPage();
        pages = helper.getAllPages();
    } catch (const std::exception &error) {
        throw PdfError(PDF_ERR_IMAGE_OPEN, "Cannot open PDF file '" + path + "': " + error.what());
    }
    if (pages.empty())
        throw PdfError(PDF_ERR_IMAGE_OPEN, "PDF file '" + path + "' has no pages");
    QPDFPageDocumentHelper target(*m_pdf);
    try {
        for (QPDFPageObjectHelper &page : pages)
            target.addPage(page, false); // copies the page and what it uses
    } catch (const std::exception &error) {
        throw PdfError(PDF_ERR_IMAGE_OPEN, "Cannot copy the pages of '" + path + "': " + error.what());
    }
    m_imported.push_back(std::move(source));
    return int(pages.size());
}

PdfDocument::Image &PdfDocument::ImageAt(int image)
{
    const auto it = m_images.find(image);
    if (it == m_images.end())
        throw PdfError(PDF_ERR_IMAGE_HANDLE, "Image handle " + std::to_string(image) + " is not valid");
    return it->second;
}

void PdfDocument::PlaceImage(int handle, double x, double y, double scale)
{
    Require(Scope::Page, "Placing an image");
    Image &image = ImageAt(handle);
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(scale) || scale == 0)
        throw PdfError(PDF_ERR_PARAMETER, "Image position or scale is not valid");
    if (image.resourceName.empty()) {
        image.resourceName = "/Im" + std::to_string(m_nextResource++);
        m_xobjects.replaceKey(image.resourceName, image.stream);
    }
    CloseText(); // a picture cannot be drawn inside a text object
    // One pixel is one unit at scale 1, whatever resolution the file states. A JPEG
    // taken with the camera turned is embedded as stored and turned upright here, by the
    // matrix that places it.
    const core::PlacementMatrix m = core::UprightPlacement(
        image.header.orientation, image.header.UprightWidth() * scale, image.header.UprightHeight() * scale);
    m_content += "q " + Number(m.a) + " " + Number(m.b) + " " + Number(m.c) + " " + Number(m.d) + " "
                 + Number(m.e + x) + " " + Number(m.f + y) + " cm " + image.resourceName + " Do Q\n";
}

void PdfDocument::CloseImage(int handle)
{
    ImageAt(handle);
    // A placed image stays in the document through the page that shows it.
    m_images.erase(handle);
}

void PdfDocument::PictureWritten(int picture)
{
    // Each picture counts once, however it is reached.
    if (size_t(picture) >= m_written.size())
        m_written.resize(size_t(picture) + 1, false);
    if (m_written[size_t(picture)])
        return;
    m_written[size_t(picture)] = true;
    ++m_picturesWritten;
    if (m_progress && !m_progress(std::min(m_picturesWritten, m_pictureCount), m_pictureCount))
        throw PdfError(PDF_ERR_CANCELLED, "Writing the document was cancelled");
}

void PdfDocument::EndDocument()
{
    Require(Scope::Document, "Ending a document");
    QPDFObjectHandle info = m_pdf->makeIndirectObject(QPDFObjectHandle::newDictionary());
    for (const auto &[key, value] : m_info)
        info.replaceKey("/" + key, QPDFObjectHandle::newUnicodeString(value));
    info.replaceKey("/Producer", QPDFObjectHandle::newUnicodeString("Tervio XPDFEnc (qpdf)"));
    info.replaceKey("/CreationDate", QPDFObjectHandle::newString(PdfDate()));
    m_pdf->getTrailer().replaceKey("/Info", info);

    try {
        m_picturesWritten = 0;
        m_written.assign(size_t(m_pictureCount), false);
        // Nothing has gone through the FILE's buffer: the objects go to its descriptor.
        PdfFileWriter out(::fileno(m_output.File()));
        WriteObjects(out);
    } catch (const PdfError &) {
        Abandon();
        throw;
    } catch (const std::bad_alloc &) {
        Abandon();
        throw;
    } catch (const std::exception &error) {
        Abandon();
        throw PdfError(PDF_ERR_FILE_WRITE, std::string("Cannot write the document: ") + error.what());
    }
    std::string error;
    const bool committed = m_output.Commit(error);
    Abandon();
    if (!committed)
        throw PdfError(PDF_ERR_FILE_WRITE, error);
}

namespace {

void CollectReferences(QPDFObjectHandle value, std::vector<QPDFObjectHandle> &pending, std::vector<bool> &seen);

// The references among an array's or a dictionary's items.
void CollectItemReferences(QPDFObjectHandle container, std::vector<QPDFObjectHandle> &pending,
                           std::vector<bool> &seen)
{
    if (container.isArray()) {
        for (QPDFObjectHandle &item : container.getArrayAsVector())
            CollectReferences(item, pending, seen);
    } else if (container.isDictionary()) {
        for (auto &[key, item] : container.getDictAsMap())
            CollectReferences(item, pending, seen);
    }
}

// Adds the objects that value refers to, and that were not yet seen, to pending; an
// indirect object's own items are looked into when it is taken from pending.
void CollectReferences(QPDFObjectHandle value, std::vector<QPDFObjectHandle> &pending, std::vector<bool> &seen)
{
    if (!value.isIndirect()) {
        CollectItemReferences(value, pending, seen);
        return;
    }
    const int number = value.getObjectID();
    if (number > 0 && size_t(number) < seen.size() && !seen[size_t(number)]) {
        seen[size_t(number)] = true;
        pending.push_back(value);
    }
}

// A stream's dictionary as written: the one it was given with its filter and length.
std::string StreamDictionary(QPDFObjectHandle dictionary, const char *filter, uint64_t length)
{
    QPDFObjectHandle written = dictionary.shallowCopy();
    if (filter)
        written.replaceKey("/Filter", QPDFObjectHandle::newName(filter));
    written.replaceKey("/Length", QPDFObjectHandle::newInteger(int64_t(length)));
    return written.unparse();
}

std::string Deflate(const unsigned char *data, size_t size)
{
    std::string compressed;
    Pl_String sink("compressed", nullptr, compressed);
    Pl_Flate flate("deflate", &sink, Pl_Flate::a_deflate);
    flate.write(data, size);
    flate.finish();
    return compressed;
}

std::string FileId()
{
    static const char kHex[] = "0123456789abcdef";
    std::random_device random;
    std::string id;
    for (int i = 0; i < 4; ++i) {
        const uint32_t word = random();
        for (int shift = 28; shift >= 0; shift -= 4)
            id += kHex[(word >> shift) & 15];
    }
    return id;
}

} // namespace

// Writes every object the trailer leads to, each once, in the order they are reached:
// the catalog, the page tree and the pages, then what each page shows, so that the
// pictures are read in page order. An object number that nothing leads to (a picture
// opened and never placed) is written as null, which keeps the numbers without gaps.
void PdfDocument::WriteObjects(PdfFileWriter &out)
{
    int highest = 0;
    for (QPDFObjectHandle &object : m_pdf->getAllObjects())
        highest = std::max(highest, object.getObjectID());
    std::vector<bool> seen(size_t(highest) + 1, false);
    std::vector<QPDFObjectHandle> pending;
    QPDFObjectHandle root = m_pdf->getRoot();
    QPDFObjectHandle info = m_pdf->getTrailer().getKey("/Info");
    CollectReferences(root, pending, seen);
    CollectReferences(info, pending, seen);

    out.Header("1.4");
    for (size_t i = 0; i < pending.size(); ++i) {
        QPDFObjectHandle object = pending[i];
        CollectItemReferences(object.isStream() ? object.getDict() : object, pending, seen);
        if (object.isStream()) {
            WriteStream(out, object);
        } else {
            out.BeginObject(object.getObjectID());
            out.Write(object.unparseResolved());
            out.EndObject();
        }
    }
    for (int number = 1; number <= highest; ++number) {
        if (!out.IsWritten(number)) {
            out.BeginObject(number);
            out.Write("null");
            out.EndObject();
        }
    }
    std::string trailer = "/Root " + root.unparse();
    if (info.isIndirect())
        trailer += " /Info " + info.unparse();
    const std::string id = FileId();
    trailer += " /ID [<" + id + "> <" + id + ">]";
    out.Finish(highest + 1, trailer);
}

void PdfDocument::WriteStream(PdfFileWriter &out, QPDFObjectHandle stream)
{
    QPDFObjectHandle dictionary = stream.getDict();
    const auto source = m_sources.find(stream.getObjectID());
    out.BeginObject(stream.getObjectID());
    if (source != m_sources.end()) {
        if (source->second.opened.type == ImageType::Jpeg)
            WriteJpeg(out, dictionary, source->second);
        else
            WritePixels(out, dictionary, source->second);
    } else {
        // The streams the document made itself (page contents, the hidden text's font):
        // compressed unless they come compressed already.
        const std::shared_ptr<Buffer> data = stream.getRawStreamData();
        const bool filtered = dictionary.hasKey("/Filter");
        const std::string compressed = filtered ? std::string() : Deflate(data->getBuffer(), data->getSize());
        const std::string_view bytes =
            filtered ? std::string_view(reinterpret_cast<const char *>(data->getBuffer()), data->getSize())
                     : std::string_view(compressed);
        out.Write(StreamDictionary(dictionary, filtered ? nullptr : "/FlateDecode", bytes.size()));
        out.Write("\nstream\n");
        out.Write(bytes);
        out.Write("\nendstream");
    }
    out.EndObject();
    if (source != m_sources.end()) {
        out.StartWriteback();
        PictureWritten(source->second.counted);
    }
}

// A JPEG's bytes go into the document as they are, copied file to file. They were found
// sound when the picture was opened; if the file is no longer the one checked, it is
// read and checked again, and must still be the picture that was opened.
void PdfDocument::WriteJpeg(PdfFileWriter &out, QPDFObjectHandle dictionary, const PictureSource &source)
{
    const std::string &path = source.path;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        throw PdfError(PDF_ERR_IMAGE_DATA, "Cannot read image file '" + path + "'");
    FdCloser closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0
        || uint64_t(info.st_size) > uint64_t(PTRDIFF_MAX) / 2)
        throw PdfError(PDF_ERR_IMAGE_DATA, "Cannot read image file '" + path + "'");
    const std::string changed = "Image file '" + path + "' changed after it was opened";

    if (core::FileStamp::Of(info) == source.checked) {
        const uint64_t size = uint64_t(info.st_size);
        out.Write(StreamDictionary(dictionary, "/DCTDecode", size));
        out.Write("\nstream\n");
        struct stat after {};
        if (out.CopyFrom(fd, size) != size || ::fstat(fd, &after) != 0
            || !(core::FileStamp::Of(after) == source.checked))
            throw PdfError(PDF_ERR_IMAGE_DATA, changed);
    } else {
        static thread_local std::vector<unsigned char> bytes;
        const size_t size = ReadWholeFile(fd, info, path, bytes);
        const auto header = core::PictureHeader::Parse(bytes.data(), size, ImageType::Jpeg);
        const core::PictureHeader &opened = source.opened;
        if (!header || header->type != ImageType::Jpeg || header->width != opened.width
            || header->height != opened.height || header->components != opened.components
            || header->orientation != opened.orientation
            || !core::JpegDataIsSound(bytes.data(), size))
            throw PdfError(PDF_ERR_IMAGE_DATA, changed);
        out.Write(StreamDictionary(dictionary, "/DCTDecode", size));
        out.Write("\nstream\n");
        out.Write(std::string_view(reinterpret_cast<const char *>(bytes.data()), size));
    }
    out.Write("\nendstream");
}

void PdfDocument::WritePixels(PdfFileWriter &out, QPDFObjectHandle dictionary, const PictureSource &source)
{
    core::PixelBuffer picture;
    int loadedChannels = 0;
    if (!LoadForPdf(source.path, source.opened.type, picture, loadedChannels) || loadedChannels != source.channels
        || picture.Width() != source.opened.width || picture.Height() != source.opened.height)
        throw PdfError(PDF_ERR_IMAGE_DATA, "Image file '" + source.path + "' cannot be read as it was opened");
    std::string compressed;
    {
        Pl_String sink("compressed", nullptr, compressed);
        Pl_Flate flate("deflate", &sink, Pl_Flate::a_deflate);
        const size_t rowBytes = size_t(picture.Width()) * size_t(source.channels);
        for (int y = 0; y < picture.Height(); ++y)
            flate.write(picture.Row(y), rowBytes);
        flate.finish();
    }
    out.Write(StreamDictionary(dictionary, "/FlateDecode", compressed.size()));
    out.Write("\nstream\n");
    out.Write(compressed);
    out.Write("\nendstream");
}

namespace {

// The UTF-16 code units of the text's characters in the Basic Multilingual Plane, as
// hexadecimal for a string operand; malformed UTF-8 is left out.
std::string Utf16Hex(const std::string &utf8, size_t &characters)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string hex;
    characters = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        uint32_t code = 0;
        size_t length = 0;
        if (lead < 0x80) {
            code = lead;
            length = 1;
        } else if ((lead & 0xE0) == 0xC0) {
            code = lead & 0x1F;
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            code = lead & 0x0F;
            length = 3;
        } else if ((lead & 0xF8) == 0xF0) {
            code = lead & 0x07;
            length = 4;
        } else {
            ++i;
            continue;
        }
        if (i + length > utf8.size())
            break;
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(utf8[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        i += valid ? length : 1;
        if (!valid || code > 0xFFFF || (code >= 0xD800 && code <= 0xDFFF) || code < 0x20)
            continue;
        for (int shift = 12; shift >= 0; shift -= 4)
            hex += kHex[(code >> shift) & 15];
        ++characters;
    }
    return hex;
}

// Maps every two-byte code to the same UTF-16 unit, in ranges that keep to one high byte
// each, as the CMap rules ask; the surrogates are not codes of this font.
std::string IdentityToUnicodeCMap()
{
    std::string ranges;
    int inBlock = 0;
    std::string block;
    const auto flush = [&] {
        if (inBlock > 0)
            ranges += std::to_string(inBlock) + " beginbfrange\n" + block + "endbfrange\n";
        inBlock = 0;
        block.clear();
    };
    char line[40];
    for (int high = 0; high < 256; ++high) {
        if (high >= 0xD8 && high <= 0xDF)
            continue;
        std::snprintf(line, sizeof line, "<%02X00> <%02XFF> <%02X00>\n", high, high, high);
        block += line;
        if (++inBlock == 100)
            flush();
    }
    flush();
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
           + ranges + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

std::string ReadSmallFile(const std::string &path)
{
    std::string bytes;
    if (path.empty())
        return bytes;
    std::FILE *file = std::fopen(path.c_str(), "rbe");
    if (!file)
        return bytes;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() < (1u << 20))
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

} // namespace

QPDFObjectHandle PdfDocument::HiddenTextFont()
{
    if (m_hiddenFont.isInitialized())
        return m_hiddenFont;
    using H = QPDFObjectHandle;
    // Every character one glyph, half an em wide; a word is stretched to its box with
    // horizontal scaling, so the widths only need to be known.
    H descriptor = H::newDictionary();
    descriptor.replaceKey("/Type", H::newName("/FontDescriptor"));
    descriptor.replaceKey("/FontName", H::newName("/GlyphLessFont"));
    descriptor.replaceKey("/Flags", H::newInteger(5));
    descriptor.replaceKey("/FontBBox", H::newArray(std::vector<H>{H::newInteger(0), H::newInteger(0),
                                                                  H::newInteger(500), H::newInteger(1000)}));
    descriptor.replaceKey("/ItalicAngle", H::newInteger(0));
    descriptor.replaceKey("/Ascent", H::newInteger(1000));
    descriptor.replaceKey("/Descent", H::newInteger(0));
    descriptor.replaceKey("/CapHeight", H::newInteger(1000));
    descriptor.replaceKey("/StemV", H::newInteger(80));
    const std::string fontProgram = ReadSmallFile(m_textFontPath);
    if (!fontProgram.empty()) {
        H file = H::newStream(m_pdf.get(), fontProgram);
        file.getDict().replaceKey("/Length1", H::newInteger(int64_t(fontProgram.size())));
        descriptor.replaceKey("/FontFile2", m_pdf->makeIndirectObject(file));
    }

    H systemInfo = H::newDictionary();
    systemInfo.replaceKey("/Registry", H::newString("Adobe"));
    systemInfo.replaceKey("/Ordering", H::newString("Identity"));
    systemInfo.replaceKey("/Supplement", H::newInteger(0));
    H cidFont = H::newDictionary();
    cidFont.replaceKey("/Type", H::newName("/Font"));
    cidFont.replaceKey("/Subtype", H::newName("/CIDFontType2"));
    cidFont.replaceKey("/BaseFont", H::newName("/GlyphLessFont"));
    cidFont.replaceKey("/CIDSystemInfo", systemInfo);
    cidFont.replaceKey("/FontDescriptor", m_pdf->makeIndirectObject(descriptor));
    cidFont.replaceKey("/DW", H::newInteger(500));
    if (!fontProgram.empty()) {
        // Every code shows glyph 1, the one glyph of the glyph-less font.
        std::string map(2 * 65536, '\0');
        for (size_t i = 1; i < map.size(); i += 2)
            map[i] = 1;
        cidFont.replaceKey("/CIDToGIDMap", m_pdf->makeIndirectObject(H::newStream(m_pdf.get(), map)));
    } else {
        cidFont.replaceKey("/CIDToGIDMap", H::newName("/Identity"));
    }

    H font = H::newDictionary();
    font.replaceKey("/Type", H::newName("/Font"));
    font.replaceKey("/Subtype", H::newName("/Type0"));
    font.replaceKey("/BaseFont", H::newName("/GlyphLessFont"));
    font.replaceKey("/Encoding", H::newName("/Identity-H"));
    font.replaceKey("/DescendantFonts", H::newArray(std::vector<H>{m_pdf->makeIndirectObject(cidFont)}));
    font.replaceKey("/ToUnicode", m_pdf->makeIndirectObject(H::newStream(m_pdf.get(), IdentityToUnicodeCMap())));
    m_hiddenFont = m_pdf->makeIndirectObject(font);
    return m_hiddenFont;
}

void PdfDocument::CloseText()
{
    if (m_textOpen)
        m_content += "ET\n";
    m_textOpen = false;
}

void PdfDocument::AddHiddenWord(double x, double y, double width, double height, const std::string &utf8)
{
    Require(Scope::Page, "Adding hidden text");
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height) || width <= 0
        || height <= 0)
        throw PdfError(PDF_ERR_PARAMETER, "Hidden text box is not valid");
    size_t characters = 0;
    const std::string hex = Utf16Hex(utf8, characters);
    if (characters == 0)
        return;
    HiddenTextFont();
    // One text object per page: the mode is set once, the size when it changes.
    m_pageHasText = true;
    // Positioned from the word before (a Td offset is a few bytes where a whole matrix
    // is twenty), the size set when it changes: a page of text costs little more than
    // its words.
    std::string position;
    if (!m_textOpen) {
        m_content += "BT 3 Tr\n";
        m_textOpen = true;
        m_textSize = -1;
        position = "1 0 0 1 " + Number(x) + " " + Number(y) + " Tm";
    } else {
        position = Number(x - m_textX) + " " + Number(y - m_textY) + " Td";
    }
    m_textX = x;
    m_textY = y;
    if (height != m_textSize) {
        m_content += "/TvHidden " + Number(height) + " Tf\n";
        m_textSize = height;
    }
    const double advance = double(characters) * 0.5 * height;
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.1f", 100.0 * width / advance);
    m_content += std::string(scale) + " Tz " + position + " <" + hex + "> Tj\n";
}

void PdfDocument::Abandon()
{
    m_output.Discard();
    m_images.clear();
    m_sources.clear();
    m_page = QPDFObjectHandle();
    m_xobjects = QPDFObjectHandle();
    m_content.clear();
    m_hiddenFont = QPDFObjectHandle();
    m_pageHasText = false;
    m_textOpen = false;
    m_pdf.reset();
    m_imported.clear(); // after the document that refers to them
    m_info.clear();
    m_pictureCount = 0;
    m_picturesWritten = 0;
    m_scope = Scope::Object;
}
