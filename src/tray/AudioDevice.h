#pragma once

#include <QtGlobal>

// The audio output as the volume popup sees it: a default output device with a master
// volume (0 to 1) and a mute flag. Each is a property the device may lack or not let set.
class AudioDevice {
public:
    enum class Property { Volume, Mute };

    virtual ~AudioDevice() = default;
    // The default output device, 0 when there is none.
    virtual quint32 defaultOutputDevice() = 0;
    virtual bool hasProperty(quint32 device, Property property) = 0;
    virtual bool isSettable(quint32 device, Property property) = 0;
    virtual bool getVolume(quint32 device, float &volume) = 0;
    virtual bool setVolume(quint32 device, float volume) = 0;
    virtual bool setMute(quint32 device, bool mute) = 0;
};

// The ALSA simple-mixer element "Master" of the default card: its playback volume, and its
// playback switch as the mute flag (muted = switch off). The device id is the card's index
// plus one.
class AlsaAudioDevice : public AudioDevice {
public:
    quint32 defaultOutputDevice() override;
    bool hasProperty(quint32 device, Property property) override;
    bool isSettable(quint32 device, Property property) override;
    bool getVolume(quint32 device, float &volume) override;
    bool setVolume(quint32 device, float volume) override;
    bool setMute(quint32 device, bool mute) override;
};
