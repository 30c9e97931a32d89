// CRC-64 in memory on one thread, each method the processor runs, against `xxhsum -H3` and
// `cksum` (CRC-32) over the same bytes from a warm file, alternating, in one run.
//   bench/run Crc [MiB]
#include "BenchSupport.h"

#include "duplicates/Crc64.h"

#include <QCoreApplication>

#include <random>

namespace {

// Bytes over seconds in decimal gigabytes; a time of zero gives 0 instead of dividing by it. For
// example, 536870912 bytes (512 MiB) in 0.25 s gives about 2.15.
double gigabytesPerSecond(uint64_t bytes, double seconds)
{
    return seconds > 0 ? double(bytes) / seconds / 1e9 : 0;
}

// Lets the shell's `command -v` look the tool up; QProcess::execute returns the shell's exit
// status, which is 0 only when the tool was found.
bool onPath(const char *tool)
{
    return QProcess::execute(QStringLiteral("sh"),
                             {QStringLiteral("-c"), QStringLiteral("command -v %1 >/dev/null").arg(tool)})
           == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const size_t mib = argc > 1 ? std::stoul(argv[1]) : 512;
    std::vector<unsigned char> data(mib << 20);
    // A fixed seed, so every run hashes the same bytes; they are written eight at a time, and a
    // tail shorter than eight bytes stays zero.
    std::mt19937_64 random(1);
    for (size_t i = 0; i + 8 <= data.size(); i += 8) {
        const uint64_t v = random();
        std::memcpy(&data[i], &v, 8);
    }
    // The same bytes go to a file, so the peer tools read exactly what the in-memory CRC hashes;
    // the file is removed at the end.
    const std::string file = std::filesystem::absolute("bench/out/crc-input").string();
    if (FILE *out = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data.data(), 1, data.size(), out);
        std::fclose(out);
    }

    struct Tool {
        const char *name;
        std::function<void()> run;
        std::vector<double> times;
    };
    std::vector<Tool> tools;
    // Every CRC result is XORed in here and printed at the end, so the results of the calls are
    // used.
    uint64_t sink = 0;
    // A folding method is measured only where Crc64::runs reports that this processor can run it;
    // the table method is added in every case.
    if (Crc64::runs(Crc64::Method::WideFolding))
        tools.push_back({"CRC-64, folding 64 bytes at a time (AVX-512)",
                         [&] { sink ^= Crc64::update(Crc64::Method::WideFolding, ~0ull, data.data(), data.size()); },
                         {}});
    if (Crc64::runs(Crc64::Method::Folding))
        tools.push_back({"CRC-64, folding 16 bytes at a time",
                         [&] { sink ^= Crc64::update(Crc64::Method::Folding, ~0ull, data.data(), data.size()); },
                         {}});
    tools.push_back(
        {"CRC-64, table", [&] { sink ^= Crc64::update(Crc64::Method::Table, ~0ull, data.data(), data.size()); }, {}});
    const QStringList onFile{QString::fromStdString(file)};
    if (onPath("xxhsum"))
        tools.push_back({"xxhsum -H3 (warm file)",
                         [&] { bench::runTool(QStringLiteral("xxhsum"), QStringList{"-H3"} + onFile); },
                         {}});
    else
        std::printf("xxhsum is missing (package xxhash): left out\n");
    if (onPath("cksum"))
        tools.push_back({"cksum, CRC-32 (warm file)", [&] { bench::runTool(QStringLiteral("cksum"), onFile); }, {}});

    constexpr int rounds = 7;
    // This run is not timed; for the peer tools it also brings the file into the page cache.
    for (Tool &tool : tools)
        tool.run(); // warm-up
    // Each round times every tool once in turn, so a change in the machine's load falls on all of
    // them alike.
    for (int round = 0; round < rounds; ++round)
        for (Tool &tool : tools)
            tool.times.push_back(bench::secondsOf(tool.run));

    std::printf("\n%zu MiB, %d rounds each, alternating, after one warm-up; one thread each\n", mib, rounds);
    bench::printConditions();
    std::printf("| method | median GB/s | fastest GB/s |\n|---|---|---|\n");
    for (const Tool &tool : tools)
        std::printf("| %s | %.2f | %.2f |\n", tool.name, gigabytesPerSecond(data.size(), bench::median(tool.times)),
                    gigabytesPerSecond(data.size(), bench::minimum(tool.times)));
    std::printf("(check value %016llx)\n", static_cast<unsigned long long>(sink));
    std::remove(file.c_str());
    return 0;
}
