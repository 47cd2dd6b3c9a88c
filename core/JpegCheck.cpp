#include "core/JpegCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace core {

namespace {

constexpr uint8_t kSoi = 0xD8, kEoi = 0xD9, kSos = 0xDA, kDri = 0xDD, kDnl = 0xDC;

bool IsFrameMarker(uint8_t marker)
{
    // SOF0..SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsRestart(uint8_t marker)
{
    return marker >= 0xD0 && marker <= 0xD7;
}

uint16_t Read16(const uint8_t *p)
{
    return uint16_t(p[0] << 8 | p[1]);
}

// The first 0xFF byte in [from, end), or null. Entropy-coded data holds one in every
// hundred or two bytes, so a library search started at each would spend its time
// starting: the bytes are compared 16 at a time, and the first match is found from the
// comparison's bits.
const uint8_t *FindFF(const uint8_t *from, const uint8_t *end)
{
#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    using Bytes = uint8_t __attribute__((vector_size(16)));
    while (end - from >= ptrdiff_t(sizeof(Bytes))) {
        Bytes block;
        std::memcpy(&block, from, sizeof block);
        const auto found = block == 0xFF; // 0xFF in each byte that matched, 0 elsewhere
        uint64_t lanes[2];
        std::memcpy(lanes, &found, sizeof lanes);
        if (lanes[0] != 0)
            return from + __builtin_ctzll(lanes[0]) / 8;
        if (lanes[1] != 0)
            return from + 8 + __builtin_ctzll(lanes[1]) / 8;
        from += sizeof(Bytes);
    }
#endif
    return static_cast<const uint8_t *>(std::memchr(from, 0xFF, size_t(end - from)));
}

struct Frame
{
    bool seen = false;
    bool progressive = false;
    int mcus = 0;
};

// The number of MCUs of an interleaved scan of the frame, from its header segment.
bool ReadFrame(const uint8_t *segment, size_t length, uint8_t marker, Frame &frame)
{
    if (length < 6)
        return false;
    const int height = Read16(segment + 1);
    const int width = Read16(segment + 3);
    const int components = segment[5];
    if (width == 0 || components == 0 || length < size_t(6 + 3 * components))
        return false;
    int maxH = 1, maxV = 1;
    for (int i = 0; i < components; ++i) {
        const uint8_t sampling = segment[6 + 3 * i + 1];
        maxH = std::max(maxH, sampling >> 4);
        maxV = std::max(maxV, sampling & 15);
    }
    frame.seen = true;
    frame.progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    // A height of 0 is given later by a DNL segment; the MCU count is then unknown.
    const int mcuColumns = (width + 8 * maxH - 1) / (8 * maxH);
    const int mcuRows = height == 0 ? 0 : (height + 8 * maxV - 1) / (8 * maxV);
    frame.mcus = components == 1 ? 0 : mcuColumns * mcuRows; // one-component scans are not interleaved
    return true;
}

} // namespace

bool JpegDataIsSound(const uint8_t *data, size_t size)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != kSoi)
        return false;
    size_t at = 2;
    Frame frame;
    int restartInterval = 0;
    int scans = 0;
    while (at < size) {
        // Between segments: a marker, possibly after fill bytes.
        if (data[at] != 0xFF)
            return false;
        while (at < size && data[at] == 0xFF)
            ++at;
        if (at >= size)
            return false;
        const uint8_t marker = data[at++];
        if (marker == kEoi)
            return frame.seen && scans > 0;
        if (marker == 0x00 || marker == kSoi || IsRestart(marker) || marker == 0x01)
            return false;
        if (at + 2 > size)
            return false;
        const size_t length = Read16(data + at);
        if (length < 2 || at + length > size)
            return false;
        const uint8_t *segment = data + at + 2;
        const size_t segmentLength = length - 2;
        at += length;
        if (IsFrameMarker(marker)) {
            if (frame.seen || !ReadFrame(segment, segmentLength, marker, frame))
                return false;
        } else if (marker == kDri) {
            if (segmentLength < 2)
                return false;
            restartInterval = Read16(segment);
        } else if (marker == kDnl) {
            frame.mcus = 0; // the height comes late; the restart count cannot be checked
        } else if (marker == kSos) {
            if (!frame.seen || segmentLength < 1)
                return false;
            ++scans;
            const bool interleaved = segment[0] > 1;
            // The entropy-coded data: 0xFF is followed by a stuffed zero or a restart
            // marker (in sequence); any other marker ends the scan.
            int restarts = 0;
            for (;;) {
                const uint8_t *found = FindFF(data + at, data + size);
                if (!found)
                    return false; // cut short
                at = size_t(found - data);
                if (at + 1 >= size)
                    return false;
                const uint8_t next = data[at + 1];
                if (next == 0x00) {
                    at += 2;
                } else if (IsRestart(next)) {
                    if (restartInterval == 0 || (next & 7) != (restarts & 7))
                        return false;
                    ++restarts;
                    at += 2;
                } else if (next == 0xFF) {
                    ++at; // fill bytes before a marker
                } else {
                    break;
                }
            }
            // A sequential interleaved scan with restart intervals has one marker
            // between each two intervals; fewer means data was lost.
            if (restartInterval > 0 && interleaved && !frame.progressive && frame.mcus > 0
                && restarts != (frame.mcus + restartInterval - 1) / restartInterval - 1)
                return false;
        }
    }
    return false; // no end marker
}

bool JpegFileIsSound(const std::string &path, FileStamp *stamp)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    bool sound = false;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // Read, not mapped: a file cut short by another program while it is checked gives
        // fewer bytes (and an unsound picture), where a mapping would fault on the pages
        // that are gone. The buffer stays with the thread for the next picture.
        thread_local std::vector<uint8_t> buffer;
        buffer.resize(size_t(st.st_size));
        size_t got = 0;
        while (got < buffer.size()) {
            const ssize_t n = ::read(fd, buffer.data() + got, buffer.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += size_t(n);
        }
        sound = got == buffer.size() && JpegDataIsSound(buffer.data(), got);
        if (stamp)
            *stamp = FileStamp::Of(st);
    }
    ::close(fd);
    return sound;
}

} // namespace core
