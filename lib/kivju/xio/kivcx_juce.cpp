/*
 * Connects one MIDI input of the shared device manager to the callback given to open(). An id
 * stands for a position in the list made there; openInputDevice() looks that entry's name up among
 * the devices present now, registers this object and keeps the identifier, which disconnect()
 * needs to unregister it. From then on messages arrive on the MIDI thread and go out as short
 * events.
 */
#include "kivcx_juce.h"

namespace {

constexpr FourCC kSystemId = "MIJ0"_cc;

KivArray<KIVCX_MIDI_DEVICE> listOf(const juce::Array<juce::MidiDeviceInfo>& devices) {
    KivArray<KIVCX_MIDI_DEVICE> list;
    list.add({kMidiDeviceNone, true, kNoDeviceName});
    // The count is read before the entry is added: the first device gets index 1 and id
    // kMidiDeviceNone + 1, which openInputDevice() subtracts again.
    for (const auto& device : devices) list.add({kMidiDeviceNone + FourCC(list.getCount()), false, device.name});
    return list;
}

}  // namespace

KivResultCode kivcx_juce::open(int, KivMidiCallback midi, KivNotifyCallback, void* userData) {
    // Set before an input is opened, because messages may arrive as soon as one is.
    midiCallback = midi;
    callbackData = userData;
    inputs = listOf(availableInputs());
    outputs = listOf(juce::MidiOutput::getAvailableDevices());
    if (const auto id = storedChoice(inputs, kPrefMidiInputDevice)) openInputDevice(*id);
    return KIV_OK;
}

KivResultCode kivcx_juce::close() {
    disconnect();
    return KIV_OK;
}

KivResultCode kivcx_juce::getNumSystems(int& count) {
    count = 1;
    return KIV_OK;
}

KivResultCode kivcx_juce::getSystem(int index, KIVX_SYSTEM& system) {
    if (index != 0) return KIV_ERR_INVALID_PARAM;
    system = {kSystemId, "JUCE : MIDI"};
    return KIV_OK;
}

KivResultCode kivcx_juce::openInputDevice(FourCC id) {
    if (id <= kMidiDeviceNone) return close();
    const int index = int(id - kMidiDeviceNone);
    if (!inputs.holds(index)) return KIV_ERR_INVALID_PARAM;
    const auto entry = inputs.getCopy(index);
    if (entry.open) return KIV_ERR_MIDI_DEV_ALREADY_ACTIVE;

    // The old input goes first, so any failure below leaves none open, but the stored choice
    // unchanged.
    disconnect();
    // The list is as old as the run: the device may have been unplugged since.
    const auto devices = availableInputs();
    const auto* device = std::ranges::find(devices, entry.name, &juce::MidiDeviceInfo::name);
    if (device == devices.end()) return KIV_ERR_NOT_FOUND;
    if (!enableInput(device->identifier)) return KIV_ERR_MIDI_DEV_NOT_ACTIVE;

    connected = device->identifier;
    manager->addMidiInputDeviceCallback(*connected, this);
    markOpen(id);
    storeChoice(kPrefMidiInputDevice, entry.name);
    return KIV_OK;
}

bool kivcx_juce::enableInput(const juce::String& identifier) {
    manager->setMidiInputDeviceEnabled(identifier, true);
    return manager->isMidiInputDeviceEnabled(identifier);
}

void kivcx_juce::disconnect() {
    if (connected) manager->removeMidiInputDeviceCallback(*connected, this);
    connected.reset();
    markOpen(kMidiDeviceNone);
}

void kivcx_juce::markOpen(FourCC id) {
    for (auto& entry : inputs) entry.open = entry.id == id;
}

void kivcx_juce::handleIncomingMidiMessage(juce::MidiInput*, const juce::MidiMessage& message) {
    const int size = message.getRawDataSize();
    if (!midiCallback || size == 0 || message.isSysEx()) return;
    const auto* bytes = message.getRawData();
    // Absent data bytes become 0: the two-byte message C0 05 is passed on as C0 05 00.
    midiCallback(kivMakeMidiEvent(bytes[0], size > 1 ? bytes[1] : 0, size > 2 ? bytes[2] : 0), callbackData);
}
