/*
 * Implements the AudioDevice interface over ALSA's simple mixer. Every call builds a fresh Master,
 * which opens the default card's mixer, loads its elements and looks up the element named Master
 * with index 0. The mixer closes when that object goes out of scope, so an element pointer never
 * outlives the call that found it. Device ids are the default card's index plus one, and 0 means
 * no Master element was found; each method checks for it before touching the element. Volumes map
 * linearly between the element's playback range and 0 to 1.
 */
#include "tray/AudioDevice.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <memory>

namespace {

constexpr const char *cardName = "default";

// The library prints its own complaints (no card, no configuration) on standard error; what
// matters reaches the log through the callers.
void quietAlsa(const char *, int, const char *, int, const char *, ...) {}

struct MixerCloser {
    void operator()(snd_mixer_t *mixer) const { snd_mixer_close(mixer); }
};

// The default card's mixer, open for as long as the element is used.
class Master {
public:
    Master()
    {
        // Installed once per process through a function-local static, so the handler is set when
        // the first Master is built and never again; the result itself is unused.
        static const bool quiet = snd_lib_error_set_handler(&quietAlsa) == 0;
        (void)quiet;
        snd_mixer_t *mixer = nullptr;
        if (snd_mixer_open(&mixer, 0) < 0)
            return;
        // Owned before the attach, register and load steps, so a failure in any of them still
        // closes the mixer; element_ then stays null.
        mixer_.reset(mixer);
        if (snd_mixer_attach(mixer, cardName) < 0 || snd_mixer_selem_register(mixer, nullptr, nullptr) < 0
            || snd_mixer_load(mixer) < 0)
            return;
        snd_mixer_selem_id_t *id = nullptr;
        // The id is allocated on this constructor's stack and is needed only for the lookup below.
        snd_mixer_selem_id_alloca(&id);
        snd_mixer_selem_id_set_index(id, 0);
        snd_mixer_selem_id_set_name(id, "Master");
        element_ = snd_mixer_find_selem(mixer, id);
    }

    snd_mixer_elem_t *element() const { return element_; }

private:
    std::unique_ptr<snd_mixer_t, MixerCloser> mixer_;
    snd_mixer_elem_t *element_ = nullptr;
};

int defaultCardIndex()
{
    snd_ctl_t *ctl = nullptr;
    if (snd_ctl_open(&ctl, cardName, 0) < 0)
        return -1;
    snd_ctl_card_info_t *info = nullptr;
    snd_ctl_card_info_alloca(&info);
    // -1 when the control cannot report its card info.
    const int card = snd_ctl_card_info(ctl, info) < 0 ? -1 : snd_ctl_card_info_get_card(info);
    snd_ctl_close(ctl);
    return card;
}

} // namespace

quint32 AlsaAudioDevice::defaultOutputDevice()
{
    if (!Master().element())
        return 0;
    // A sound server's plug-in stands for no card of its own.
    const int card = defaultCardIndex();
    // When the default device stands for no card, card is -1 and the id is 1; card 0 also gives 1,
    // and card 2 gives 3.
    return card >= 0 ? quint32(card) + 1 : 1;
}

bool AlsaAudioDevice::hasProperty(quint32 device, Property property)
{
    const Master master;
    if (device == 0 || !master.element())
        return false;
    return property == Property::Volume ? snd_mixer_selem_has_playback_volume(master.element())
                                        : snd_mixer_selem_has_playback_switch(master.element());
}

bool AlsaAudioDevice::isSettable(quint32 device, Property property)
{
    // The simple mixer makes every element it has writable.
    return hasProperty(device, property);
}

bool AlsaAudioDevice::getVolume(quint32 device, float &volume)
{
    const Master master;
    if (device == 0 || !master.element())
        return false;
    long min = 0;
    long max = 0;
    long value = 0;
    // A range with max <= min is refused, because the division below would be by zero or by a
    // negative span.
    if (snd_mixer_selem_get_playback_volume_range(master.element(), &min, &max) < 0 || max <= min
        || snd_mixer_selem_get_playback_volume(master.element(), SND_MIXER_SCHN_FRONT_LEFT, &value) < 0)
        return false;
    // Reads only the front-left channel. Example: range 0..87 with value 58 gives 58 / 87, about
    // 0.667.
    volume = float(double(value - min) / double(max - min));
    return true;
}

bool AlsaAudioDevice::setVolume(quint32 device, float volume)
{
    const Master master;
    if (device == 0 || !master.element())
        return false;
    long min = 0;
    long max = 0;
    if (snd_mixer_selem_get_playback_volume_range(master.element(), &min, &max) < 0 || max <= min)
        return false;
    // Rounds to the nearest step: 0.5 on a range of 0..87 gives 0 + lround(43.5) = 44. The same
    // value is written to every channel.
    const long value = min + std::lround(double(volume) * double(max - min));
    return snd_mixer_selem_set_playback_volume_all(master.element(), value) >= 0;
}

bool AlsaAudioDevice::setMute(quint32 device, bool mute)
{
    const Master master;
    if (device == 0 || !master.element())
        return false;
    // The switch is on while sound plays, so muting writes 0 to every channel's switch.
    return snd_mixer_selem_set_playback_switch_all(master.element(), mute ? 0 : 1) >= 0;
}
