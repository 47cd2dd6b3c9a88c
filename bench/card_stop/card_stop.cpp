// How soon a card read cycle ends after a stop is requested, as when the card dialog
// closes while it waits for a card: libRdCard.so polls an empty feed folder (a reader
// with no card on it), the cycle runs for half a second, then the stop is requested
// and the time until ReadCycle() returns is taken. Ten rounds; the design is within
// 300 ms (one poll interval).
// Last line: RESULT card_stop ms=<median milliseconds from the request to the return>.
#include "RdCard.h"
#include "idcard/CIdCardReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <vector>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir feed;
    if (!feed.isValid())
        return 2;
    qputenv(RDCARD_FEED_ENV, QFile::encodeName(feed.path()));

    CIdCardReader reader;
    reader.SetBeep([] {});
    std::vector<double> stops;
    for (int round = 0; round < 10; ++round) {
        reader.ClearStopRequest();
        auto cycle = std::async(std::launch::async, [&reader] { return reader.ReadCycle(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (cycle.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
            std::fprintf(stderr, "the read cycle ended by itself (library missing?)\n");
            return 2;
        }
        QElapsedTimer timer;
        timer.start();
        reader.RequestStop();
        cycle.get();
        stops.push_back(double(timer.nsecsElapsed()) / 1e6);
        std::printf("round %d: %.1f ms\n", round + 1, stops.back());
    }
    std::sort(stops.begin(), stops.end());
    std::printf("slowest %.1f ms (design: within 300 ms)\n", stops.back());
    std::printf("RESULT card_stop ms=%.1f\n", stops[stops.size() / 2]);
    return 0;
}
