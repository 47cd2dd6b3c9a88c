/*
 * Chooses file names for photographs and recordings from a running counter. NextFreeCaptureName
 * does the search, stepping the counter by the method's rule until no file has the name;
 * ChooseCaptureName feeds it the stored counter, and MakeCaptureName also stores the next one.
 */
#include "CaptureNaming.h"

#include "settings/CIniFile.h"

#include <QFileInfo>

#include <climits>

namespace {

NamingMethod EffectiveMethod(int method)
{
    return method >= 0 && method <= 3 ? NamingMethod(method) : NamingMethod::Integer;
}

// The first counter value the method uses, at or above n.
long long FirstStem(NamingMethod method, long long n)
{
    switch (method) {
    case NamingMethod::Odd:
        return n % 2 == 1 ? n : n + 1;
    case NamingMethod::Even:
        return n % 2 == 0 ? n : n + 1;
    default:
        return n;
    }
}

constexpr int kMaxNameAttempts = 100000;

// A step of 2 keeps the parity that FirstStem set up.
long long Step(NamingMethod method)
{
    return method == NamingMethod::Odd || method == NamingMethod::Even ? 2 : 1;
}

} // namespace

QString CaptureStem(int method, long long counter, const QDateTime &now)
{
    if (EffectiveMethod(method) != NamingMethod::Date)
        return QString::number(counter);
    const QDate d = now.date();
    const QTime t = now.time();
    // The counter follows the seconds without padding, so photographs taken within one second
    // still get different names.
    return QString::asprintf("%04d%02d%02d%02d%02d%02d%01lld", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second(), counter);
}

CaptureName MakeCaptureName(settings::CIniFile &settings, int method, const QString &counterKey, const QString &folder,
                            const QString &extension, const QDateTime &now)
{
    const CaptureName name = ChooseCaptureName(settings, method, counterKey, folder, extension, now);
    // Stored even when no free name was found and the path is empty.
    settings.WriteInt(counterKey, name.nextCounter);
    return name;
}

CaptureName ChooseCaptureName(const settings::CIniFile &settings, int method, const QString &counterKey,
                              const QString &folder, const QString &extension, const QDateTime &now)
{
    return NextFreeCaptureName(settings.ReadInt(counterKey, 0), method, folder, extension, now);
}

// With the odd method, start 4 and 5.jpg present, it tries 5, then 7, and returns 9 as the next
// counter.
CaptureName NextFreeCaptureName(long long start, int method, const QString &folder, const QString &extension,
                                const QDateTime &now)
{
    const NamingMethod effective = EffectiveMethod(method);
    const long long step = Step(effective);
    long long counter = FirstStem(effective, start);

    CaptureName name;
    bool free = false;
    for (int attempt = 0; attempt < kMaxNameAttempts && !free; ++attempt) {
        if (attempt > 0)
            counter += step;
        // The counter is a long long, so stepping past INT_MAX does not overflow before this test.
        // The odd method restarts at 1, the others at 0.
        if (counter > INT_MAX)
            counter = FirstStem(effective, 0); // wrapped round; existing names are still skipped
        name.stem = CaptureStem(int(effective), counter, now);
        name.path = folder + QLatin1Char('/') + name.stem + QLatin1Char('.') + extension;
        // True only at this moment; CommitPhotograph and StartRecording deal with a name taken
        // afterwards.
        free = !QFileInfo::exists(name.path);
    }
    if (!free)
        name.path.clear(); // no free name at all: the caller saves nothing rather than replace a file
    const long long next = counter + step;
    // The store holds an int, so a next value beyond INT_MAX becomes 0; FirstStem restores the
    // parity at the next call.
    name.nextCounter = next > INT_MAX ? 0 : int(next);
    return name;
}
