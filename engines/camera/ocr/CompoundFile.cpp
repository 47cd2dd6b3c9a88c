/*
 * Builds an OLE2 container in memory around a single stream. MakeCompoundFile pads the stream,
 * works out how many table sectors are needed, fills the allocation table, then appends the parts
 * in the order in which their sector numbers were given out. That order must not change: sector n
 * is found at byte 512 * (n + 1), the header taking the first 512 bytes.
 */
#include "CompoundFile.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kEntriesPerSector = kSectorSize / 4;
constexpr uint32_t kHeaderDifatEntries = 109;
constexpr uint32_t kMiniStreamCutoff = 4096;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

void Put16(std::string &out, size_t at, uint16_t v)
{
    out[at] = char(v & 0xFF);
    out[at + 1] = char(v >> 8);
}

void Put32(std::string &out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xFF);
}

// One 128-byte directory entry.
std::string DirectoryEntry(std::u16string_view name, uint8_t type, uint32_t child, uint32_t start, uint32_t size)
{
    std::string entry(128, '\0');
    if (type != 0) {
        // The name field is 64 bytes: at most 31 UTF-16 units and a terminating zero. The length
        // stored below is in bytes and counts the terminator, so 8 units give 18.
        name = name.substr(0, 31);
        for (size_t i = 0; i < name.size(); ++i)
            Put16(entry, 2 * i, uint16_t(name[i]));
        Put16(entry, 0x40, uint16_t(2 * (name.size() + 1)));
        entry[0x42] = char(type);
        entry[0x43] = 1; // black
    }
    Put32(entry, 0x44, kNoStream);
    Put32(entry, 0x48, kNoStream);
    Put32(entry, 0x4C, child);
    Put32(entry, 0x74, start);
    Put32(entry, 0x78, size);
    return entry;
}

} // namespace

std::string MakeCompoundFile(std::u16string_view streamName, std::string_view stream)
{
    std::string data(stream);
    // Rounds up to whole sectors, with 4096 as the floor: 5000 bytes become 5120, while 100 bytes
    // or an empty stream become 4096.
    const size_t padded
        = std::max<size_t>(kMiniStreamCutoff, (data.size() + kSectorSize - 1) / kSectorSize * kSectorSize);
    data.resize(padded, '\0');

    // Sectors: the stream, one directory sector, the allocation table (FAT), then
    // the DIFAT sectors that list FAT sectors beyond the header's 109.
    const uint32_t streamSectors = uint32_t(data.size() / kSectorSize);
    const uint32_t directorySector = streamSectors;
    uint32_t fatSectors = 1;
    uint32_t difatSectors = 0;
    // The table must also cover its own sectors, so the counts are recomputed until they stop
    // changing. With 127 stream sectors, one FAT sector makes 129 in total, which needs two; two
    // make 130, which still fit.
    for (;;) {
        const uint32_t total = streamSectors + 1 + fatSectors + difatSectors;
        const uint32_t needFat = (total + kEntriesPerSector - 1) / kEntriesPerSector;
        // A DIFAT sector lists 127 FAT sectors, its last slot being the link to the next one: 110
        // FAT sectors need one, 237 need two.
        const uint32_t needDifat = needFat > kHeaderDifatEntries
            ? (needFat - kHeaderDifatEntries + kEntriesPerSector - 2) / (kEntriesPerSector - 1)
            : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    const uint32_t firstFat = directorySector + 1;
    const uint32_t firstDifat = firstFat + fatSectors;

    std::vector<uint32_t> fat(size_t(fatSectors) * kEntriesPerSector, kFreeSector);
    // The stream lies in consecutive sectors from 0, so each entry names the next sector and the
    // last one ends the chain.
    for (uint32_t s = 0; s < streamSectors; ++s)
        fat[s] = s + 1 < streamSectors ? s + 1 : kEndOfChain;
    fat[directorySector] = kEndOfChain;
    for (uint32_t s = 0; s < fatSectors; ++s)
        fat[firstFat + s] = kFatSector;
    for (uint32_t s = 0; s < difatSectors; ++s)
        fat[firstDifat + s] = kDifatSector;

    std::string header(kSectorSize, '\0');
    static constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(std::begin(kSignature), std::end(kSignature), header.begin());
    Put16(header, 0x18, 0x003E); // minor version
    Put16(header, 0x1A, 0x0003); // major version 3
    Put16(header, 0x1C, 0xFFFE); // little-endian
    Put16(header, 0x1E, 9); // 512-byte sectors
    Put16(header, 0x20, 6); // 64-byte mini sectors
    Put32(header, 0x2C, fatSectors);
    Put32(header, 0x30, directorySector);
    Put32(header, 0x38, kMiniStreamCutoff);
    Put32(header, 0x3C, kEndOfChain); // no mini FAT
    Put32(header, 0x44, difatSectors ? firstDifat : kEndOfChain);
    Put32(header, 0x48, difatSectors);
    for (uint32_t i = 0; i < kHeaderDifatEntries; ++i)
        Put32(header, 0x4C + 4 * i, i < fatSectors ? firstFat + i : kFreeSector);

    std::string out;
    out.reserve(kSectorSize * (1 + streamSectors + 1 + fatSectors + difatSectors));
    out += header;
    out += data;
    // The root's child is entry 1, the stream. Two empty entries fill the sector, 4 * 128 = 512
    // bytes.
    out += DirectoryEntry(u"Root Entry", 5, 1, kEndOfChain, 0);
    // The padded size is recorded, because a size below the cutoff would send readers to the mini
    // stream, which does not exist here.
    out += DirectoryEntry(streamName, 2, kNoStream, 0, uint32_t(data.size()));
    out += DirectoryEntry({}, 0, kNoStream, 0, 0);
    out += DirectoryEntry({}, 0, kNoStream, 0, 0);
    std::string table(fat.size() * 4, '\0');
    for (size_t i = 0; i < fat.size(); ++i)
        Put32(table, 4 * i, fat[i]);
    out += table;
    for (uint32_t d = 0; d < difatSectors; ++d) {
        std::string sector(kSectorSize, '\0');
        for (uint32_t i = 0; i < kEntriesPerSector - 1; ++i) {
            // Continues after the header's 109 entries: the first DIFAT sector starts at FAT
            // sector 109, the second at 236.
            const uint32_t fatIndex = kHeaderDifatEntries + d * (kEntriesPerSector - 1) + i;
            Put32(sector, 4 * i, fatIndex < fatSectors ? firstFat + fatIndex : kFreeSector);
        }
        Put32(sector, kSectorSize - 4, d + 1 < difatSectors ? firstDifat + d + 1 : kEndOfChain);
        out += sector;
    }
    return out;
}
