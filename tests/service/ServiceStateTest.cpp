// What the service keeps between requests: preview tokens, pictures, capture options.
#include "service/CaptureOptions.h"
#include "service/PictureStore.h"
#include "service/PreviewTokens.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace service;
using namespace std::chrono_literals;

// Checks the state kept in memory between requests, without sockets or files. The token case
// replaces the clock with a variable it moves by hand: with a life of 300 seconds a token still
// holds after 299 and is gone at exactly 300. The picture case fills a small store until the
// oldest entries leave it, and the options case runs a table of JSON texts through the parser. An
// unknown token gives no value at all, which differs from the empty origin of a local client.
TEST(PreviewTokens, GoodForTheirOriginUntilTheyExpire)
{
    auto now = std::chrono::steady_clock::time_point{};
    PreviewTokens tokens(300s, [&now] { return now; });
    const QByteArray office = tokens.Issue(QStringLiteral("https://office.example"));
    const QByteArray local = tokens.Issue(QString());
    EXPECT_EQ(office.size(), 32);
    EXPECT_NE(office, local);
    EXPECT_EQ(tokens.OriginOf(office), QStringLiteral("https://office.example"));
    EXPECT_EQ(tokens.OriginOf(local), QString());
    EXPECT_FALSE(tokens.OriginOf("0123").has_value());
    EXPECT_FALSE(tokens.OriginOf(QByteArray()).has_value());
    now += 299s;
    EXPECT_TRUE(tokens.OriginOf(office).has_value());
    now += 1s;
    EXPECT_FALSE(tokens.OriginOf(office).has_value());
    EXPECT_FALSE(tokens.OriginOf(local).has_value());
}

TEST(PictureStore, EachClientReachesOnlyItsOwnPicturesWithinItsAllowance)
{
    // Room for three pictures and 100 bytes, small enough to reach either limit with a few
    // additions.
    PictureStore store(3, 100);
    const auto picture = [](int bytes) { return ServicePicture{QByteArray(bytes, 'x'), "image/jpeg", {}, 0}; };
    const QString a = QStringLiteral("https://a.example");
    const QString b = QStringLiteral("https://b.example");
    const QString first = store.Add(a, picture(10));
    EXPECT_TRUE(PictureStore::IsPictureId(first));
    EXPECT_TRUE(store.Find(a, first).has_value());
    EXPECT_FALSE(store.Find(b, first).has_value());
    // The refused removal must also leave the picture in place, since the steps below count it as
    // the oldest.
    EXPECT_FALSE(store.Remove(b, first));

    // The fourth picture pushes out the first; a picture over the byte allowance pushes
    // out everything older but stays itself.
    const QString second = store.Add(a, picture(10));
    // With first and second already held, this one makes three and the next would make four. Their
    // 40 bytes stay under 100, so it is the count that pushes out the first.
    store.Add(a, picture(10));
    store.Add(a, picture(10));
    EXPECT_FALSE(store.Find(a, first).has_value());
    EXPECT_TRUE(store.Find(a, second).has_value());
    const QString big = store.Add(a, picture(150));
    EXPECT_EQ(store.Count(a), 1);
    EXPECT_TRUE(store.Find(a, big).has_value());
    EXPECT_TRUE(store.Remove(a, big));
    EXPECT_EQ(store.Count(a), 0);

    // Besides the empty text and a path, these miss the form narrowly: a capital F, 31 characters,
    // 33 characters, and 32 with a slash among them.
    for (const char *text : {"", "../../etc/passwd", "0123456789abcdef0123456789abcdeF", "0123456789abcdef0123456789abcde",
                             "0123456789abcdef0123456789abcdef0", "0123456789abcdef/123456789abcdef"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(PictureStore::IsPictureId(QString::fromLatin1(text)));
    }
}

TEST(CaptureOptions, ReadFromJsonOrRefusedNamingTheKey)
{
    // A null errorMentions marks a row that must be accepted; otherwise it is the key the error
    // text has to name.
    struct Row { const char *json; const char *errorMentions; };
    // The numbers sit at the edges: quality 10 and dpi 1200 pass while quality 9 and dpi 74 do
    // not. The unknown key in the second row is ignored, not refused.
    const Row rows[] = {
        {"{}", nullptr},
        {R"({"colour":"grey","crop":true,"flatten":true,"bookMode":false,"twoFaces":true,"format":"png","quality":10,"dpi":1200,"inline":true,"future":1})", nullptr},
        {R"({"colour":"red"})", "colour"},
        {R"({"format":"tiff"})", "format"},
        {R"({"crop":"yes"})", "crop"},
        {R"({"inline":1})", "inline"},
        {R"({"quality":9})", "quality"},
        {R"({"quality":50.5})", "quality"},
        {R"({"dpi":74})", "dpi"},
        {R"({"dpi":"300"})", "dpi"},
        {R"({"dpi":1e12})", "dpi"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.json);
        const CaptureOptionsResult result = CaptureOptionsFromJson(QJsonDocument::fromJson(row.json).object());
        if (!row.errorMentions) {
            EXPECT_TRUE(result.options.has_value()) << result.error.toStdString();
            continue;
        }
        EXPECT_FALSE(result.options.has_value());
        EXPECT_TRUE(result.error.contains(QLatin1String(row.errorMentions))) << result.error.toStdString();
    }
    // Parses the second row again to see that its values arrive in the fields, as the loop checks
    // only that it is accepted.
    const CaptureOptions full = *CaptureOptionsFromJson(QJsonDocument::fromJson(rows[1].json).object()).options;
    EXPECT_EQ(full.colour, CaptureOptions::Colour::Grey);
    EXPECT_TRUE(full.crop && full.flatten && full.twoFaces && full.inlineData);
    EXPECT_FALSE(full.bookMode);
    EXPECT_EQ(full.format, "png");
    EXPECT_EQ(full.quality, 10);
    EXPECT_EQ(full.dpi, 1200);
}
