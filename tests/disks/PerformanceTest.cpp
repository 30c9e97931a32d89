#include "PageFixture.h"

#include <QElapsedTimer>

namespace {

// A machine with 20 block devices: every one is listed.
TEST_F(DiskModelTest, TwentyDevicesAreAllListed)
{
    QList<QVariantMap> volumes;
    for (int n = 0; n < 20; ++n) {
        const QString id = QStringLiteral("sd%1%2").arg(QChar('a' + n / 4)).arg(n % 4 + 1);
        volumes.append(FakeDiskUtil::volume(id, {{"Ejectable", n % 2 == 0}}));
    }
    setVolumes(volumes);
    QElapsedTimer timer;
    timer.start();
    openPage();
    const qint64 elapsed = timer.elapsed();
    RecordProperty("milliseconds", int(elapsed));
    std::printf("20 devices listed in %lld ms\n", static_cast<long long>(elapsed));
    // The time is reported, not bounded: a loaded machine under the sanitizers says nothing
    // about the page's speed, which bench/DesktopPages measures.
    EXPECT_EQ(model->volumes().size(), 20u);
}

} // namespace
