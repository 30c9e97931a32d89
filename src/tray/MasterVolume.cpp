/*
 * Free functions that get and set the master volume through an AudioDevice. Each resolves the
 * default output device first and logs problems instead of reporting them to the caller. Reading
 * returns 0 for any failure and for an out-of-range value. Setting treats a volume below 0.001 as
 * a mute request; any other volume is set and the device is then unmuted.
 */
#include "tray/MasterVolume.h"

#include "platform/Log.h"
#include "tray/AudioDevice.h"

namespace {

void logDevice(const char *format, quint32 device)
{
    platform::log(QString::asprintf(format, device));
}

} // namespace

quint32 defaultOutputDeviceID(AudioDevice &device)
{
    return device.defaultOutputDevice();
}

double getMasterVolume(AudioDevice &device)
{
    const quint32 id = defaultOutputDeviceID(device);
    if (id == 0) {
        platform::log("Cannot find default output device!");
        return 0;
    }
    float volume = 0;
    if (!device.hasProperty(id, AudioDevice::Property::Volume) || !device.getVolume(id, volume)) {
        logDevice("No volume returned for device 0x%0x", id);
        return 0;
    }
    // Readings outside 0 to 1 are reported as 0, like failures.
    if (volume < 0 || volume > 1)
        return 0;
    return volume;
}

void setMasterVolume(AudioDevice &device, double volume)
{
    // Values below 0 or above 1 are ignored without a log line.
    if (volume < 0 || volume > 1)
        return;
    const quint32 id = defaultOutputDeviceID(device);
    if (id == 0) {
        platform::log("Cannot find default output device!");
        return;
    }
    // Example: 0.0005 only mutes and leaves the level alone, while 0.001 sets the volume.
    const bool mute = volume < 0.001;
    const AudioDevice::Property property = mute ? AudioDevice::Property::Mute : AudioDevice::Property::Volume;
    if (!device.hasProperty(id, property) || !device.isSettable(id, property)) {
        logDevice("Device 0x%0x does not support volume control", id);
        return;
    }
    if (mute) {
        if (!device.setMute(id, true))
            logDevice("Unable to set volume for device 0x%0x", id);
        return;
    }
    if (!device.setVolume(id, float(volume)))
        logDevice("Unable to set volume for device 0x%0x", id);
    // Unmutes after setting the volume, so raising the slider from a muted state brings the sound
    // back; a device with no settable switch gets only a log line.
    if (device.hasProperty(id, AudioDevice::Property::Mute) && device.isSettable(id, AudioDevice::Property::Mute)) {
        if (!device.setMute(id, false))
            logDevice("Unable to set volume for device 0x%0x", id);
    } else {
        logDevice("Device 0x%0x does not support muting", id);
    }
}
