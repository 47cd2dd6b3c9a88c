/*
 * Feeds raw bytes to ParseRequestHead and checks its three outcomes: a complete head, one that
 * needs more bytes, or a refusal with an HTTP status and message. A table covers the single rules,
 * a second test looks at how a good head is split up, and a third mangles a valid request
 * thousands of times and checks what must hold for each head still accepted. The limits are passed
 * in, so the tests choose small ones.
 */
#include "service/RequestHead.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using service::ParseRequestHead;
using service::RequestHead;
using service::ServiceLimits;

namespace {

// One input and its expected outcome. The status is 0 and not compared for rows that are complete
// or incomplete.
struct HeadRow
{
    const char *name;
    QByteArray bytes;
    RequestHead::Outcome outcome;
    int status; // when refused
};

// A whole header line with its line end, 22 bytes long, which also counts towards the limits on
// bytes and lines.
const QByteArray kHost = "Host: 127.0.0.1:8000\r\n";

} // namespace

TEST(RequestHead, ReadsOrRefusesEachKindOfHead)
{
    // Small enough that short rows can reach each limit.
    ServiceLimits limits;
    limits.maxHeaderBytes = 256;
    limits.maxHeaderLines = 4;
    limits.maxBodyBytes = 100;
    using O = RequestHead::Outcome;
    // A body of 100 bytes is the largest allowed, so 101 gives 413. The long head has 16 bytes of
    // request line, 22 of Host, 7 of "X-Pad: ", 240 of padding and 4 of line ends: 289 against
    // 256. The head that never ends is refused too, as waiting for more could go on forever. Host
    // and A to D are five lines against four. The control character's literal is split because
    // "\x01b" would be read as one hexadecimal escape.
    const HeadRow rows[] = {
        {"a plain GET", "GET /v1/status HTTP/1.1\r\n" + kHost + "\r\n", O::Complete, 0},
        {"HTTP/1.0 without a Host", "GET / HTTP/1.0\r\n\r\n", O::Complete, 0},
        {"a head still arriving", "GET /v1/status HTTP/1.1\r\nHo", O::Incomplete, 0},
        {"a body within the limit", "POST /v1/capture HTTP/1.1\r\n" + kHost + "Content-Length: 100\r\n\r\n", O::Complete, 0},
        {"a body over the limit", "POST /v1/capture HTTP/1.1\r\n" + kHost + "Content-Length: 101\r\n\r\n", O::Refused, 413},
        {"a 512 MiB body announced", "POST / HTTP/1.1\r\n" + kHost + "Content-Length: 536870912\r\n\r\n", O::Refused, 413},
        {"headers that never end", "GET / HTTP/1.1\r\n" + kHost + "X-Pad: " + QByteArray(300, 'a'), O::Refused, 431},
        {"a long head that ends", "GET / HTTP/1.1\r\n" + kHost + "X-Pad: " + QByteArray(240, 'a') + "\r\n\r\n", O::Refused, 431},
        {"too many header lines", "GET / HTTP/1.1\r\n" + kHost + "A: 1\r\nB: 2\r\nC: 3\r\nD: 4\r\n\r\n", O::Refused, 431},
        {"HTTP/1.1 without a Host", "GET / HTTP/1.1\r\nAccept: */*\r\n\r\n", O::Refused, 400},
        {"two Host headers", "GET / HTTP/1.1\r\n" + kHost + kHost + "\r\n", O::Refused, 400},
        {"two Origin headers", "GET / HTTP/1.1\r\n" + kHost + "Origin: https://a.example\r\nOrigin: https://b.example\r\n\r\n", O::Refused, 400},
        {"two lengths", "POST / HTTP/1.1\r\n" + kHost + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", O::Refused, 400},
        {"a signed length", "POST / HTTP/1.1\r\n" + kHost + "Content-Length: +5\r\n\r\n", O::Refused, 400},
        {"a chunked body", "POST / HTTP/1.1\r\n" + kHost + "Transfer-Encoding: chunked\r\n\r\n", O::Refused, 501},
        {"bare line feeds", "GET / HTTP/1.1\n" + QByteArray("Host: 127.0.0.1:8000\n\r\n\r\n"), O::Refused, 400},
        {"a folded header", "GET / HTTP/1.1\r\n" + kHost + "X-A: 1\r\n  more\r\n\r\n", O::Refused, 400},
        {"a space before the colon", "GET / HTTP/1.1\r\n" + kHost + "X-A : 1\r\n\r\n", O::Refused, 400},
        {"a control character in a value", "GET / HTTP/1.1\r\n" + kHost + "X-A: a\x01" "b\r\n\r\n", O::Refused, 400},
        {"an absolute target", "GET http://example.org/ HTTP/1.1\r\n" + kHost + "\r\n", O::Refused, 400},
        {"a target with a space", "GET /a b HTTP/1.1\r\n" + kHost + "\r\n", O::Refused, 400},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", O::Refused, 400},
        {"another version", "GET / HTTP/1.2\r\n" + kHost + "\r\n", O::Refused, 505},
    };
    for (const HeadRow &row : rows) {
        SCOPED_TRACE(row.name);
        const RequestHead head = ParseRequestHead(row.bytes, limits);
        // Compared as numbers so that a mismatch prints readably.
        EXPECT_EQ(int(head.outcome), int(row.outcome));
        if (row.outcome == O::Refused) {
            EXPECT_EQ(head.status, row.status);
            EXPECT_FALSE(head.message.isEmpty());
        }
    }
}

TEST(RequestHead, SplitsTargetAndKeepsHeaderNamesInLowerCase)
{
    // HOST is in capitals here and looked up as "host" below. The two bytes after the blank line
    // are the body that Content-Length announces.
    const QByteArray bytes = "POST /v1/preview.jpg?token=ab%20c&x=1 HTTP/1.1\r\nHOST: [::1]:9\r\n"
                             "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
    const RequestHead head = ParseRequestHead(bytes, ServiceLimits{});
    ASSERT_EQ(head.outcome, RequestHead::Outcome::Complete);
    EXPECT_EQ(head.request.method, "POST");
    EXPECT_EQ(head.request.path, "/v1/preview.jpg");
    // The query is split at the ampersand, and %20 becomes a space when the value is fully
    // decoded.
    EXPECT_EQ(head.request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded), QStringLiteral("ab c"));
    EXPECT_EQ(head.request.Header("host"), "[::1]:9");
    EXPECT_EQ(head.request.contentLength, 2);
    // The body is left for the connection to read.
    EXPECT_EQ(head.headLength, bytes.size() - 2);
    EXPECT_TRUE(head.request.body.isEmpty());
}

// The outcome of a mangled request is not predicted. A refused or incomplete one is fine as it is,
// while a complete one must keep within the bytes given and the limits set.
TEST(RequestHead, MangledRequestsNeverYieldAHeadBeyondTheBytesOrTheLimits)
{
    ServiceLimits limits;
    limits.maxHeaderBytes = 512;
    limits.maxBodyBytes = 1000;
    const QByteArray valid = "POST /v1/capture?x=1 HTTP/1.1\r\nHost: 127.0.0.1:8000\r\nOrigin: https://a.example\r\n"
                             "Content-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
    // The length is given because the text contains a zero byte, at which a plain C string would
    // end. The literal is split so that the digits do not join the \xff escape.
    const QByteArray alphabet("\r\n :/?%\t\0\x7f\x80\xff" "0123456789aZ-", 26);
    QRandomGenerator random(36); // the same mangling on every run
    int complete = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes = valid;
        // One to six edits, so that many requests stay close to valid and get past the first
        // checks.
        const int edits = 1 + int(random.bounded(6));
        for (int e = 0; e < edits; ++e) {
            // The position may be one past the end, which lets an insertion append. The size is
            // read anew because earlier edits change it.
            const int at = int(random.bounded(int(bytes.size()) + 1));
            const char c = alphabet[int(random.bounded(int(alphabet.size())))];
            switch (random.bounded(3)) {
            // Overwriting needs a byte that exists, so a position at the end changes nothing.
            case 0: bytes.insert(at, c); break;
            // Takes out up to eight bytes; QByteArray cuts the count short at the end of the data.
            case 1: if (at < bytes.size()) bytes[at] = c; break;
            default: bytes.remove(at, 1 + int(random.bounded(8))); break;
            }
        }
        const RequestHead head = ParseRequestHead(bytes, limits);
        if (head.outcome != RequestHead::Outcome::Complete)
            continue;
        ++complete;
        // Shows the mangled bytes when one of the assertions below fails.
        SCOPED_TRACE(bytes.toStdString());
        ASSERT_LE(head.headLength, bytes.size());
        ASSERT_LE(head.headLength, limits.maxHeaderBytes);
        ASSERT_TRUE(head.request.path.startsWith('/'));
        ASSERT_FALSE(head.request.path.contains(' '));
        ASSERT_GE(head.request.contentLength, 0);
        ASSERT_LE(head.request.contentLength, limits.maxBodyBytes);
    }
    // If no mangled request were accepted, the loop would have checked nothing and still passed.
    EXPECT_GT(complete, 0);
}
