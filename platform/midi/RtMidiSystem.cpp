/*
 * Lists MIDI devices and creates input and output devices, choosing the MIDI system for each kind
 * by the configured name or by probing every API RtMidi was built with. Each listing and each
 * device creation resolves the API again, so names and devices follow the same choice. A JACK
 * choice gets the program's own JACK devices, not RtMidi's.
 */
#include "platform/midi/RtMidiSystem.h"

#include "platform/midi/JackMidi.h"
#include "platform/midi/RtMidiInput.h"
#include "platform/midi/RtMidiOutput.h"

#include <RtMidi.h>

#include <QRegularExpression>

namespace tova {
namespace {

const char* kClientName = "tova";

template <class Port>
bool probe(RtMidi::Api api, unsigned* count) {
    try {
        Port port(api, kClientName);
        *count = port.getPortCount();
        return true;
    } catch (const RtMidiError&) {
        return false;
    }
}

template <class Port>
QStringList names(RtMidi::Api api) {
    QStringList list;
    // No working API: the list is empty.
    if (api == RtMidi::UNSPECIFIED) return list;
    try {
        Port port(api, kClientName);
        const unsigned n = port.getPortCount();
        for (unsigned i = 0; i < n; ++i) {
            try {
                const std::string name = port.getPortName(i);
                // A port whose name is empty or unreadable stays as an empty entry, so positions
                // keep matching device ids.
                list << (name.empty() ? QString() : RtMidiSystem::deviceName(name, api == RtMidi::LINUX_ALSA));
            } catch (const RtMidiError&) {
                list << QString();
            }
        }
    } catch (const RtMidiError&) {
    }
    return list;
}

}  // namespace

RtMidiSystem::RtMidiSystem(const QString& api) : api_(api) {}

QString RtMidiSystem::deviceName(const std::string& portName, bool alsa) {
    QString name = QString::fromStdString(portName);
    if (alsa) {
        // "Synth 14:0" becomes "Synth".
        static const QRegularExpression address(QStringLiteral("\\s+\\d+:\\d+$"));
        name.remove(address);
    }
    return name;
}

int RtMidiSystem::resolveApi(bool input) const {
    // A named API is used without probing.
    if (!api_.isEmpty()) return RtMidi::getCompiledApiByName(api_.toStdString());
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    int firstWorking = RtMidi::UNSPECIFIED;
    for (RtMidi::Api api : apis) {
        unsigned count = 0;
        const bool works = input ? probe<RtMidiIn>(api, &count) : probe<RtMidiOut>(api, &count);
        if (!works) continue;
        // ALSA working with 0 ports and JACK with 2 gives JACK; with both at 0, the first working
        // API in compiled order.
        if (count > 0) return api;
        if (firstWorking == RtMidi::UNSPECIFIED) firstWorking = api;
    }
    return firstWorking;
}

QStringList RtMidiSystem::inputNames() { return names<RtMidiIn>(RtMidi::Api(resolveApi(true))); }

QStringList RtMidiSystem::outputNames() { return names<RtMidiOut>(RtMidi::Api(resolveApi(false))); }

// Devices on a JACK server are the program's own (JackMidi.h says why); RtMidi lists them.
std::unique_ptr<MidiInputDevice> RtMidiSystem::createInput() {
    const int api = resolveApi(true);
    if (api == RtMidi::UNIX_JACK) return std::make_unique<JackMidiInput>();
    return std::make_unique<RtMidiInput>(api);
}

std::unique_ptr<MidiOutputDevice> RtMidiSystem::createOutput() {
    const int api = resolveApi(false);
    if (api == RtMidi::UNIX_JACK) return std::make_unique<JackMidiOutput>();
    return std::make_unique<RtMidiOutput>(api);
}

}  // namespace tova
