/*
 * Checks how setMasterVolume and getMasterVolume drive the audio device held by a PanelScope, and
 * what they log. Each case builds a fresh scope and compares the device's recorded `sets` and the
 * scope's log lines against the expected lists. Setting rejects values outside 0 to 1, mutes below
 * 0.001, and otherwise sets the volume before unmuting. Reading returns 0 whenever no usable
 * volume comes back.
 */
#include "PanelDoubles.h"
#include "tray/MasterVolume.h"

#include <gtest/gtest.h>

namespace {

// One setting case: the requested volume and the exact commands the device is expected to record,
// in order.
struct SetCase {
    double volume;
    QStringList sets;
};

TEST(MasterVolumeTest, SettingMutesBelowTheFloorAndOtherwiseSetsThenUnmutes)
{
    // -0.1 and 1.1 lie outside 0..1 and leave no command. 0.0005 lies below the 0.001 floor, so
    // only "mute 1" is sent. At exactly 0.001 the volume is set first and the unmute comes second.
    const std::vector<SetCase> cases = {
        {-0.1, {}},
        {1.1, {}},
        {0.0005, {"mute 1"}},
        {0.001, {"volume 0.001", "mute 0"}},
        {0.5, {"volume 0.5", "mute 0"}},
    };
    for (const SetCase &c : cases) {
        SCOPED_TRACE(c.volume);
        // A new scope per case keeps one case's recorded commands and log lines out of the next.
        PanelScope scope;
        setMasterVolume(*scope.audio, c.volume);
        EXPECT_EQ(scope.audio->sets, c.sets);
        // No case here has a device fault, so each must finish without a log line.
        EXPECT_TRUE(scope.log->lines().isEmpty());
    }
}

// A device fault case: what the device lacks or refuses, plus the commands and log lines that
// result.
struct DeviceCase {
    const char *what;
    quint32 id;
    bool hasVolume;
    bool hasMute;
    bool volumeFails;
    double volume;
    QStringList sets;
    QStringList log;
};

TEST(MasterVolumeTest, DevicesThatLackWhatIsAskedLogWhy)
{
    // Ids are logged in hex, so 0x1f is printed as "0x1f" and 2 as "0x2". Muting a device that has
    // no mute control logs the volume-control message. Setting on such a device still sends the
    // volume and only warns about muting. A refused volume still sends the unmute.
    const std::vector<DeviceCase> cases = {
        {"no device", 0, true, true, false, 0.5, {}, {"Cannot find default output device!"}},
        {"no volume", 2, false, true, false, 0.5, {}, {"Device 0x2 does not support volume control"}},
        {"no mute, muting", 2, true, false, false, 0.0005, {}, {"Device 0x2 does not support volume control"}},
        {"no mute, setting", 2, true, false, false, 0.5, {"volume 0.5"}, {"Device 0x2 does not support muting"}},
        {"volume refused",
         0x1f,
         true,
         true,
         true,
         0.5,
         {"volume 0.5", "mute 0"},
         {"Unable to set volume for device 0x1f"}},
    };
    for (const DeviceCase &c : cases) {
        SCOPED_TRACE(c.what);
        PanelScope scope;
        // These fields set up the device before the call and are not restored; the next iteration
        // gets a new scope.
        scope.audio->id = c.id;
        scope.audio->hasVolume = c.hasVolume;
        scope.audio->hasMute = c.hasMute;
        scope.audio->volumeFails = c.volumeFails;
        setMasterVolume(*scope.audio, c.volume);
        EXPECT_EQ(scope.audio->sets, c.sets);
        EXPECT_EQ(scope.log->lines(), c.log);
    }
}

TEST(MasterVolumeTest, ReadingGivesZeroWhenThereIsNothingToRead)
{
    PanelScope scope;
    scope.audio->volume = 0.25f;
    // 0.25 lies inside 0..1 and comes back as is; float 0.25 converts to double exactly.
    EXPECT_DOUBLE_EQ(getMasterVolume(*scope.audio), 0.25);
    scope.audio->volume = 1.5f;
    // A reading above 1 gives 0 and adds no log line; only the next two steps log.
    EXPECT_EQ(getMasterVolume(*scope.audio), 0);
    scope.audio->hasVolume = false;
    // With no volume support the read logs "No volume returned", and id 0 then logs that no
    // default device exists; the log is checked for exactly these two lines, in this order.
    EXPECT_EQ(getMasterVolume(*scope.audio), 0);
    scope.audio->id = 0;
    EXPECT_EQ(getMasterVolume(*scope.audio), 0);
    EXPECT_EQ(scope.log->lines(),
              QStringList({"No volume returned for device 0x2", "Cannot find default output device!"}));
}

} // namespace
