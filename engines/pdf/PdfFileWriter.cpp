/*
 * Writes a PDF file front to back through one descriptor while noting the offset at which each
 * object begins. Small pieces go through Write into a buffer and reach the descriptor by Flush;
 * CopyFrom flushes first and then moves file data straight in. Both advance the same offset, which
 * BeginObject records and Finish turns into the cross-reference table. A caller writes the header,
 * then objects in begin and end pairs that do not nest, then calls Finish.
 */
#include "PdfFileWriter.h"

#include "PdfError.h"
#include "XPDFEnc.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr uint64_t kNotWritten = UINT64_MAX;
// Small pieces are gathered up to this size before they go to the file.
constexpr size_t kBufferSize = 64 * 1024;

[[noreturn]] void WriteFailed(int error)
{
    throw PdfError(PDF_ERR_FILE_WRITE, std::string("Cannot write the document: ") + std::strerror(error));
}

void WriteAll(int fd, const char *data, size_t size)
{
    // write may accept only part of the data, so the loop moves on by what was taken; an
    // interrupted call is repeated.
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            WriteFailed(errno);
        }
        data += n;
        size -= size_t(n);
    }
}

} // namespace

PdfFileWriter::PdfFileWriter(int fd) : m_fd(fd)
{
    m_buffer.reserve(kBufferSize);
}

void PdfFileWriter::Header(std::string_view version)
{
    Write("%PDF-");
    Write(version);
    Write("\n%\xBF\xF7\xA2\xFE\n");
}

void PdfFileWriter::BeginObject(int number)
{
    if (number <= 0 || m_inObject || IsWritten(number))
        throw PdfError(PDF_ERR_INTERNAL, "Object " + std::to_string(number) + " cannot be written here");
    if (size_t(number) >= m_objects.size())
        m_objects.resize(size_t(number) + 1, kNotWritten);
    // m_offset counts buffered bytes too, so it is the object's final place in the file even if
    // nothing has been flushed yet. After Header("1.7"), which makes 5 + 3 + 7 = 15 bytes, the
    // first object starts at 15.
    m_objects[size_t(number)] = m_offset;
    m_inObject = true;
    Write(std::to_string(number));
    Write(" 0 obj\n");
}

void PdfFileWriter::EndObject()
{
    m_inObject = false;
    Write("\nendobj\n");
}

bool PdfFileWriter::IsWritten(int number) const
{
    return number > 0 && size_t(number) < m_objects.size() && m_objects[size_t(number)] != kNotWritten;
}

void PdfFileWriter::Write(std::string_view bytes)
{
    // With 60000 bytes waiting, a piece of 10000 would pass 65536, so the buffer is emptied first
    // and the piece is then buffered. A piece of 65536 or more skips the buffer.
    if (m_buffer.size() + bytes.size() > kBufferSize) {
        Flush();
        if (bytes.size() >= kBufferSize) {
            WriteAll(m_fd, bytes.data(), bytes.size());
            m_offset += bytes.size();
            return;
        }
    }
    m_buffer.append(bytes);
    m_offset += bytes.size();
}

void PdfFileWriter::Flush()
{
    WriteAll(m_fd, m_buffer.data(), m_buffer.size());
    m_buffer.clear();
}

uint64_t PdfFileWriter::CopyFrom(int in, uint64_t length)
{
    // Buffered bytes belong before the copied ones, and the copy goes to the descriptor's current
    // position.
    Flush();
    off_t from = 0;
    uint64_t copied = 0;
    // The kernel copies from file to file; where it cannot (another file system, an
    // older kernel), the bytes pass through a buffer.
    bool kernelCopy = true;
    std::unique_ptr<char[]> buffer;
    constexpr size_t kChunk = 1 << 20;
    while (copied < length) {
        const size_t want = size_t(std::min<uint64_t>(length - copied, 1u << 30));
        ssize_t n;
        if (kernelCopy) {
            n = ::copy_file_range(in, &from, m_fd, nullptr, want, 0);
            // The fallback is taken only before the first byte is copied; the same errors later
            // end in an exception.
            if (n < 0 && copied == 0
                && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP || errno == EBADF)) {
                kernelCopy = false;
                continue;
            }
        } else {
            if (!buffer)
                buffer = std::make_unique<char[]>(kChunk);
            n = ::pread(in, buffer.get(), std::min(want, kChunk), from);
            if (n > 0) {
                WriteAll(m_fd, buffer.get(), size_t(n));
                // copy_file_range advances from by itself; pread does not.
                from += n;
            }
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            WriteFailed(errno);
        }
        if (n == 0)
            break; // the file ends early
        copied += uint64_t(n);
    }
    m_offset += copied;
    return copied;
}

void PdfFileWriter::StartWriteback()
{
    Flush();
    // Only a hint: a file system that cannot take it is synced by the caller all the same.
    if (m_offset > m_writebackFrom
        && ::sync_file_range(m_fd, off_t(m_writebackFrom), off_t(m_offset - m_writebackFrom), SYNC_FILE_RANGE_WRITE)
            == 0)
        m_writebackFrom = m_offset;
}

void PdfFileWriter::Finish(int size, std::string_view trailerEntries)
{
    if (m_inObject || size < 1)
        throw PdfError(PDF_ERR_INTERNAL, "The document's objects are incomplete");
    // Offsets have ten digits in the table.
    if (m_offset > 9999999999u)
        throw PdfError(PDF_ERR_FILE_WRITE, "The document is too large for a PDF file");
    const uint64_t xref = m_offset;
    Write("xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n");
    char entry[24];
    for (int number = 1; number < size; ++number) {
        if (!IsWritten(number))
            throw PdfError(PDF_ERR_INTERNAL, "Object " + std::to_string(number) + " was not written");
        // Each entry must be exactly 20 bytes, as readers find entry n by multiplication: offset
        // 15 gives 0000000015 00000 n, a space and a newline.
        std::snprintf(
            entry, sizeof entry, "%010llu 00000 n \n", static_cast<unsigned long long>(m_objects[size_t(number)]));
        Write(entry);
    }
    Write("trailer\n<< /Size " + std::to_string(size) + " ");
    Write(trailerEntries);
    Write(" >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    Flush();
}
