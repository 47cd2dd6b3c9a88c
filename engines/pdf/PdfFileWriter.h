#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bytes of a PDF file as they go into an open file: the header, numbered objects in
// any order, then the cross-reference table and the trailer. Small pieces are gathered
// in a buffer; large stream data is copied from another file by the kernel, without
// passing through this process, so that a picture embedded as it is costs no more than
// a copy of its file. Remembers where each object starts. Failures are thrown as
// PdfError (PDF_ERR_FILE_WRITE). The file descriptor stays the caller's. Used by one
// thread at a time.
class PdfFileWriter
{
public:
    explicit PdfFileWriter(int fd);
    PdfFileWriter(const PdfFileWriter &) = delete;
    PdfFileWriter &operator=(const PdfFileWriter &) = delete;

    // "%PDF-" and the version, and a comment of bytes above 127 that marks the file as binary.
    void Header(std::string_view version);
    // Starts object `number` (generation 0) here; it must not have been written before.
    void BeginObject(int number);
    void EndObject();
    bool IsWritten(int number) const;
    void Write(std::string_view bytes);
    // Copies up to `length` bytes from the start of the file open at `in`; returns how
    // many there were, fewer when the file has become shorter.
    uint64_t CopyFrom(int in, uint64_t length);
    // The cross-reference table for objects 1 to size - 1 (each must have been written)
    // and the trailer with the entries in `trailerEntries` (written inside << >>), and
    // everything still buffered goes to the file.
    void Finish(int size, std::string_view trailerEntries);
    // Hands what is buffered to the file.
    void Flush();
    // Hands what is buffered to the file and has the kernel start writing what was
    // written since the last call to the disk, without waiting for it: the caller's
    // fsync at the end then finds little left to wait for, as the disk writes while the
    // rest of the document is being made. Durability is still the caller's fsync.
    void StartWriteback();
    uint64_t Offset() const { return m_offset; }

private:
    int m_fd;
    uint64_t m_offset = 0; // bytes written so far, buffered ones included
    uint64_t m_writebackFrom = 0;
    std::string m_buffer;
    std::vector<uint64_t> m_objects; // where object n starts, UINT64_MAX for not yet
    bool m_inObject = false;
};
