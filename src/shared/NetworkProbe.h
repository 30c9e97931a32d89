#pragma once

class QUrl;

// Whether the maker's site can be reached.
class NetworkProbe {
public:
    NetworkProbe() = delete;

    // Whether the maker's site answers with any data within 5 seconds. Blocks the calling
    // thread (call it off the main thread); any thread with or without an event loop.
    static bool isReachable();
    static bool isReachable(const QUrl &address, int timeoutMs);
};
