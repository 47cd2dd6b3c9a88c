/*
 * Checks how USB device ids are recognised as card readers and how presence is worked out from two
 * sources, USB arrivals and removals on one side and a feed on the other. The first test passes
 * single ids to a free function; the second plays a fixed sequence of events on one object, so
 * each row depends on the state left by the rows before it. An event is expected to report a
 * change only when the combined presence flips.
 */
#include "app/CardReaderPresence.h"

#include <gtest/gtest.h>

namespace {

TEST(IsCardReaderNotification, TheVendorOrTheProductIsEnough)
{
    // Case is ignored, and USB\VID_0400 with no product part is refused although that vendor
    // passes when a product follows.
    const struct
    {
        const char *instanceId;
        bool reader;
    } cases[] = {
        {"USB\\VID_0400&PID_C35A\\1234", true},
        {"usb\\vid_0400&pid_c35a\\1-1.2", true},
        {"USB\\VID_0400&PID_1234\\5", true},
        {"USB\\VID_1A2B&PID_C35A\\5", true},
        {"USB\\VID_046D&PID_0825\\5", false},
        {"USB\\VID_046D&PID_0825\\VID_0400&PID_C35A", false}, // a serial number does not make a reader
        {"USB\\VID_0400", false},
        {"", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.instanceId);
        EXPECT_EQ(IsCardReaderNotification(QString::fromLatin1(c.instanceId)), c.reader);
    }
}

TEST(CardReaderPresence, TheUsbReaderAndTheFeedEachKeepTheCommand)
{
    enum Kind { Arrive, Remove, Feed };
    const struct
    {
        Kind kind;
        const char *instanceId; // Arrive and Remove
        bool feedExists;        // Feed
        bool changed;
        bool present;
    } steps[] = {
        {Arrive, "USB\\VID_046D&PID_0825\\1", false, false, false},
        {Arrive, "USB\\VID_0400&PID_9999\\2", false, true, true},
        {Feed, nullptr, true, false, true},
        {Remove, "USB\\VID_0400&PID_9999\\2", false, false, true}, // the feed still stands in
        {Remove, "USB\\VID_0400&PID_9999\\2", false, false, true},
        {Feed, nullptr, false, true, false},
        {Feed, nullptr, false, false, false},
        {Remove, "USB\\VID_046D&PID_0825\\1", false, false, false},
        {Feed, nullptr, true, true, true},
    };
    CardReaderPresence presence(false, false);
    EXPECT_FALSE(presence.IsPresent());
    int row = 0;
    for (const auto &step : steps) {
        SCOPED_TRACE(row++);
        // The null instanceId of a Feed row becomes a null QString, which the chain below does not
        // pass on.
        const QString id = QString::fromLatin1(step.instanceId);
        const bool changed = step.kind == Arrive ? presence.OnUsbDeviceArrived(id)
            : step.kind == Remove                ? presence.OnUsbDeviceRemoved(id)
                                                 : presence.SetFeedExists(step.feedExists);
        EXPECT_EQ(changed, step.changed);
        EXPECT_EQ(presence.IsPresent(), step.present);
    }
    EXPECT_TRUE(CardReaderPresence(true, false).IsPresent()) << "a reader found at start";
}

} // namespace
