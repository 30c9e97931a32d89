#include "PageFixture.h"

#include <QElapsedTimer>

namespace {

// A machine with 20 block devices: the list is in the table well within a blink.
TEST_F(DiskModelTest, TwentyDevicesAreListedQuickly)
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
    EXPECT_EQ(model->volumes().size(), 20u);
    // Generous for a loaded machine under the sanitizers; the figure itself is reported.
    EXPECT_LT(elapsed, 10000);
}

} // namespace
