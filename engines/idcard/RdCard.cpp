// The stand-in card reader library: UCommand1 over a feed folder (see RdCard.h).
#include "RdCard.h"

#include "CardFeed.h"

#include "core/AtomicFile.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::mutex g_commandLock;

std::string FeedFolder()
{
    const char *feed = std::getenv(RDCARD_FEED_ENV);
    return feed ? std::string(feed) : std::string();
}

// The prefix must be a NUL-terminated absolute path whose folder exists; the files are
// written exactly there, never relative to the current directory.
bool ValidPrefix(const char *prefix, std::string &out)
{
    const size_t length = ::strnlen(prefix, PATH_MAX);
    if (length == 0 || length >= PATH_MAX - 32 || prefix[0] != '/')
        return false;
    out.assign(prefix, length);
    const std::string folder = out.substr(0, out.rfind('/') + 1);
    struct stat st
    {
    };
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Card files are readable by their owner only.
constexpr int kOutputFileMode = 0600;

int32_t ReadCard(const std::string &prefix)
{
    CardFeed feed(FeedFolder());
    if (!feed.Exists())
        return RDCARD_ERR_NO_READER;
    CardFeed::Contents contents;
    switch (feed.Claim(contents)) {
    case CardFeed::ClaimResult::Claimed:
        break;
    case CardFeed::ClaimResult::NoCard:
        return RDCARD_ERR_NO_CARD;
    case CardFeed::ClaimResult::Unreadable:
        return RDCARD_ERR_UNREADABLE_CARD;
    case CardFeed::ClaimResult::Failed:
        return feed.HasCard() ? RDCARD_ERR_WRITE : RDCARD_ERR_NO_CARD;
    }

    bool written[CardFeed::kFileCount] = {};
    bool ok = true;
    for (int i = 0; i < CardFeed::kFileCount && ok; ++i) {
        const std::string path = prefix + CardFeed::kFileNames[i];
        // A card without a photo leaves no photo file; a stale one from before must
        // not pass for this card's.
        if (!contents.present[i] && i == 1) {
            ::unlink(path.c_str());
            continue;
        }
        // Whole or not at all; a link planted at the final name is replaced, never followed.
        ok = core::WriteFileAtomically(path,
            std::string_view(reinterpret_cast<const char *>(contents.data[i].data()), contents.data[i].size()),
            kOutputFileMode);
        written[i] = ok;
    }
    if (!ok) {
        for (int i = 0; i < CardFeed::kFileCount; ++i)
            if (written[i])
                ::unlink((prefix + CardFeed::kFileNames[i]).c_str());
        feed.Restore();
        return RDCARD_ERR_WRITE;
    }
    feed.Release();
    return RDCARD_OK;
}

} // namespace

extern "C" RDCARD_EXPORT int32_t UCommand1(uint8_t *command, int32_t *parameter0, int32_t *parameter1, void *parameter2)
{
    if (!command || !parameter0 || !parameter1 || !parameter2)
        return RDCARD_ERR_PARAMETER;
    std::lock_guard<std::mutex> lock(g_commandLock);
    if (*parameter1 != RDCARD_DEFAULT_FIXED1)
        return RDCARD_ERR_FIXED_VALUE;

    switch (*command) {
    case RDCARD_CMD_OPEN:
    case RDCARD_CMD_FIND: {
        if (*static_cast<const int32_t *>(parameter2) != RDCARD_DEFAULT_FIXED2)
            return RDCARD_ERR_FIXED_VALUE;
        CardFeed feed(FeedFolder());
        if (!feed.Exists())
            return RDCARD_ERR_NO_READER;
        if (*command == RDCARD_CMD_OPEN) {
            // Cards a read that never ended left claimed go back on the feed.
            feed.RecoverClaims();
            return RDCARD_OK;
        }
        return feed.HasCard() ? RDCARD_OK : RDCARD_ERR_NO_CARD;
    }
    case RDCARD_CMD_READ: {
        std::string prefix;
        if (!ValidPrefix(static_cast<const char *>(parameter2), prefix))
            return RDCARD_ERR_PARAMETER;
        return ReadCard(prefix);
    }
    default:
        return RDCARD_ERR_PARAMETER;
    }
}
