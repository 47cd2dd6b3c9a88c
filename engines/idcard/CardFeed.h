#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The feed folder the stand-in reader library takes its cards from. A card is either a
// subfolder holding "wz.txt" (and optionally "zp.bmp", "pic.wlt", "wx.txt"), or a set
// of files in the folder itself named <prefix>wz.txt, <prefix>zp.bmp and so on. Names
// starting with "." are never cards, so a writer can build a card under a hidden name
// and rename it into place. Only regular files count; a card with a symbolic link, a
// device or an oversized file among its files is ignored, never touched.
//
// Taking a card first moves its files into a private hidden claim folder inside the
// feed (".claim-<random>", with a note of where the card lay), so a card is either on the
// feed or claimed, never half read; a failed read puts it back. When the same card was
// laid at its place meanwhile, it is there already and the claimed copy goes; when its
// place cannot take it (another card lies there, a file stands where its folder was),
// it goes back as a card folder of its own, "returned-<random>". Either way the feed
// holds the card once and no hidden copy of it. A card whose files cannot be read
// (no permission) is set aside once, as ".set-aside-<random>" (kept, never claimed
// again), so that the cards behind it are read. Claim folders a crash left are put back
// by RecoverClaims. Not thread-safe: the library serialises its commands.
class CardFeed
{
public:
    // The four files of a card, in the order they are written and deleted.
    static constexpr int kFileCount = 4;
    static const char *const kFileNames[kFileCount];
    static constexpr int kTextFile = 0;
    static constexpr int64_t kMaxTextSize = 64 * 1024;
    static constexpr int64_t kMaxFileSize = 16 * 1024 * 1024;

    explicit CardFeed(std::string folder) : m_folder(std::move(folder)) { }

    // True when the feed folder exists (the reader is ready).
    bool Exists() const;
    // True when at least one usable card lies in the feed.
    bool HasCard() const;

    // A card's contents, one entry per file in kFileNames order; present[i] tells
    // whether the card had that file.
    struct Contents
    {
        bool present[kFileCount] = {};
        std::vector<uint8_t> data[kFileCount];
    };

    enum class ClaimResult { Claimed, NoCard, Unreadable, Failed };
    // A claim folder older than this was left by a read that never ended.
    static constexpr int kStaleClaimSeconds = 30;

    // Claims the first card in name order and reads its files. When Claimed the card is
    // off the feed (held in the claim folder) until Release() or Restore(). Unreadable:
    // the card's files could not be read, and it has been set aside. Failed: it could
    // not be taken, and is on the feed as before.
    ClaimResult Claim(Contents &contents);
    // Deletes the claimed card for good.
    void Release();
    // Puts the claimed card back where it was, or, when a card lies there again, drops
    // the claimed copy.
    void Restore();
    // Puts the cards of claim folders older than staleSeconds back on the feed as
    // Restore does (a claim without its note becomes a card folder of its own).
    void RecoverClaims(int staleSeconds = kStaleClaimSeconds);

private:
    struct Card
    {
        std::string sortKey;
        bool isFolder = false;
        std::string folderName; // subfolder card: its name
        std::string prefix; // file-set card: the common prefix
    };

    std::vector<Card> FindCards() const;
    bool IsUsable(const Card &card) const;
    std::string SourcePath(const Card &card, int file) const;
    // Moves the files in claimFolder back to the card's place (or drops them when a
    // card lies there again) and removes claimFolder.
    void PutBack(const std::string &claimFolder, const Card &card);

    std::string m_folder;
    // The card being read, while claimed.
    bool m_claimed = false;
    Card m_claimedCard;
    std::string m_claimFolder;
    bool m_moved[kFileCount] = {};
};
