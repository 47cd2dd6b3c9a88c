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
// feed, so a card is either on the feed or claimed, never half read; a failed read puts
// it back. Not thread-safe: the library serialises its commands.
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

    // Claims the first card in name order and reads its files. On success the card is
    // off the feed (held in the claim folder) until Release() or Restore().
    bool Claim(Contents &contents);
    // Deletes the claimed card for good.
    void Release();
    // Puts the claimed card back where it was.
    void Restore();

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

    std::string m_folder;
    // The card being read, while claimed.
    bool m_claimed = false;
    Card m_claimedCard;
    std::string m_claimFolder;
    bool m_moved[kFileCount] = {};
};
