#pragma once

#include <QtGlobal>

namespace service {

// What one client may cost the web service. Every socket is capped by these numbers, so
// a client that sends too much, too slowly or nothing at all is answered and dropped
// instead of growing the program. Tests shorten the times.
struct ServiceLimits
{
    qint64 maxHeaderBytes = 16 * 1024;        // request line and headers together
    int maxHeaderLines = 64;
    qint64 maxBodyBytes = 4 * 1024 * 1024;    // JSON and eSCL bodies are small
    int maxConnections = 32;                  // open sockets, WebSockets and streams included
    int maxPreviewStreams = 4;
    int requestTimeoutMs = 10000;             // a whole request must arrive within this
    int idleTimeoutMs = 5000;                 // no byte for this long while a request is read
    int stalledWriteTimeoutMs = 30000;        // a client that reads nothing for this long is dropped
    qint64 maxQueuedStreamBytes = 512 * 1024; // a preview stream waits past this for its client
    int previewTokenSeconds = 300;
    int maxPicturesPerClient = 64;
    qint64 maxPictureBytesPerClient = 512LL * 1024 * 1024;
};

} // namespace service
