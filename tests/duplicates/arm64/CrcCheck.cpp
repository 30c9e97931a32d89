// The CRC-64 checks of test_duplicates, built without Qt or GoogleTest so that scripts/check-arm64
// can cross-compile them for arm64 and run them under an emulator:
//   CrcCheck folding   the carry-less multiplier (PMULL) is there and chosen
//   CrcCheck table     it is hidden from the run-time choice, which must fall back to the table
// Every method that runs must equal the definition at every length and alignment, and the
// chosen one must give the check value. Exits 0 when all holds.
#include "../CrcDefinition.h"

#include <asm/hwcap.h>
#include <dlfcn.h>
#include <sys/auxv.h>

#include <cstdio>
#include <cstring>

namespace {

bool hidePmull = false;

} // namespace

// No emulated processor lacks PMULL, so the check takes it away from what the processor
// reports; the CRC unit linked into this program asks here first.
extern "C" unsigned long getauxval(unsigned long type) noexcept
{
    using Real = unsigned long (*)(unsigned long);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getauxval"));
    unsigned long value = real ? real(type) : 0;
    if (type == AT_HWCAP && hidePmull)
        value &= ~static_cast<unsigned long>(HWCAP_PMULL);
    return value;
}

int main(int argc, char **argv)
{
    const bool wantFolding = argc == 2 && std::strcmp(argv[1], "folding") == 0;
    if (argc != 2 || (!wantFolding && std::strcmp(argv[1], "table") != 0)) {
        std::fprintf(stderr, "usage: %s folding|table\n", argv[0]);
        return 2;
    }
    hidePmull = !wantFolding;
    int failures = 0;
    const auto expect = [&](bool holds, const char *what) {
        std::printf("%s: %s\n", holds ? "ok  " : "FAIL", what);
        failures += holds ? 0 : 1;
    };

    expect(Crc64::runs(Crc64::Method::Folding) == wantFolding,
           wantFolding ? "folding is chosen where PMULL is" : "folding is not chosen without PMULL");
    expect(!Crc64::runs(Crc64::Method::WideFolding), "the wide (AVX-512) folding never runs here");
    expect(Crc64::crc64("123456789", 9) == 0xCAA717168609F281ull, "check value of the chosen method");
    for (Crc64::Method method : {Crc64::Method::Table, Crc64::Method::Folding}) {
        if (!Crc64::runs(method))
            continue;
        const char *name = method == Crc64::Method::Table ? "table" : "folding";
        const auto wrong = crcdefinition::mismatches(method);
        for (const crcdefinition::Mismatch &m : wrong)
            std::printf("     %s differs at offset %zu, length %zu\n", name, m.offset, m.length);
        std::printf("%s: %s equals the definition at lengths 0-4096, offsets 0-63\n", wrong.empty() ? "ok  " : "FAIL",
                    name);
        failures += wrong.empty() ? 0 : 1;
        expect(crcdefinition::continuesFromAnyValue(method), "continues from a running value");
    }
    return failures == 0 ? 0 : 1;
}
