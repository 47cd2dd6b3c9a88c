/*
 * Runs the small checks on request headers over tables of accepted and refused spellings: which
 * Host is served, how an Origin is normalised, and how tokens and content types are read. The
 * functions work on plain header text, so no connection is needed.
 */
#include "service/RequestChecks.h"

#include <gtest/gtest.h>

using namespace service;

TEST(RequestChecks, HostMustBeTheServiceOwnLoopbackName)
{
    struct Row { const char *host; bool served; };
    const Row rows[] = {
        {"127.0.0.1:17395", true}, {"localhost:17395", true}, {"LOCALHOST:17395", true}, {"[::1]:17395", true},
        {"127.0.0.1", false},               // no port
        {"127.0.0.1:80", false},            // another port
        {"evil.example:17395", false},      // a rebound name
        {"127.0.0.2:17395", false}, {"0.0.0.0:17395", false}, {"[::ffff:127.0.0.1]:17395", false},
        {"localhost.:17395", false}, {"localhost:17395.", false}, {"", false},
        {"127.0.0.1:17395 ", false}, {"user@127.0.0.1:17395", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.host);
        EXPECT_EQ(IsLoopbackHost(row.host, 17395), row.served);
    }
}

TEST(RequestChecks, OriginsHaveOneCanonicalSpellingOrNone)
{
    // An empty canonical form means the origin is not accepted.
    struct Row { const char *origin; const char *canonical; };
    // Default ports are dropped so that equal origins compare equal: https with :443 and without
    // give the same text, while :8443 stays. Ports 0 and 65536 lie just outside the valid range. A
    // trailing slash is already a path, which an origin does not have.
    const Row rows[] = {
        {"https://office.example", "https://office.example"},
        {"HTTPS://Office.Example", "https://office.example"},
        {"https://office.example:443", "https://office.example"},
        {"http://office.example:80", "http://office.example"},
        {"https://office.example:8443", "https://office.example:8443"},
        {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
        {"http://[::1]:8080", "http://[::1]:8080"},
        {"null", ""},
        {"file://", ""},
        {"chrome-extension://abcdef", ""},
        {"https://office.example/", ""},
        {"https://office.example/path", ""},
        {"https://user@office.example", ""},
        {"https://office.example:0", ""},
        {"https://office.example:65536", ""},
        {"https://office.example:", ""},
        {"https://", ""},
        {"https://office..example", ""},
        {"https://office.example\tx", ""},
        {"https://office.example https://other.example", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.origin);
        EXPECT_EQ(CanonicalOrigin(row.origin), QString::fromLatin1(row.canonical));
    }
}

TEST(RequestChecks, TokensComparedWholeAndTakenFromBearerOnly)
{
    // A matching beginning is not enough: "ab" must not pass for "abc".
    EXPECT_TRUE(ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(ConstantTimeEquals("abc", "ab"));
    EXPECT_FALSE(ConstantTimeEquals("abc", ""));

    // The scheme name may be in either case and spaces around the token are dropped. Another
    // scheme or a missing token gives an empty result.
    EXPECT_EQ(BearerToken("Bearer 0123"), "0123");
    EXPECT_EQ(BearerToken("bearer   0123 "), "0123");
    EXPECT_EQ(BearerToken("Basic MDEyMw=="), "");
    EXPECT_EQ(BearerToken("Bearer"), "");
    EXPECT_EQ(BearerToken(""), "");

    // Parameters after the semicolon are ignored, but the type must match whole, so
    // "application/jsonx" fails. The two types in between are ones an HTML form can send by
    // itself.
    EXPECT_TRUE(IsJsonContentType("application/json"));
    EXPECT_TRUE(IsJsonContentType("Application/JSON; charset=utf-8"));
    EXPECT_FALSE(IsJsonContentType("text/plain"));
    EXPECT_FALSE(IsJsonContentType("application/x-www-form-urlencoded"));
    EXPECT_FALSE(IsJsonContentType("application/jsonx"));
}
