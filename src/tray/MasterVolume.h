#pragma once

#include <QtGlobal>

class AudioDevice;

// The output volume of the default device, 0 to 1. Failures go to the log and change nothing.
quint32 defaultOutputDeviceID(AudioDevice &device);
// 0 when there is no device or no volume to read.
double getMasterVolume(AudioDevice &device);
// A volume below 0.001 mutes instead; any other unmutes after setting it. Values outside
// 0 to 1 do nothing.
void setMasterVolume(AudioDevice &device, double volume);
