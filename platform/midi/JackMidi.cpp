#include "platform/midi/JackMidi.h"

#include "platform/midi/MidiResult.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QThread>

#include <jack/midiport.h>

#include <cstdint>
#include <utility>

#include <sys/eventfd.h>
#include <unistd.h>

namespace tova {
namespace {

// Room for the messages of many cycles; a message that finds the ring full is dropped, since the
// process thread may not wait and the program should not wait for a server that stopped cycling.
constexpr size_t kRingSize = 16384;

// Messages go through a ring as their length followed by their bytes.
bool writeMessage(jack_ringbuffer_t* ring, const char* bytes, quint32 size) {
    if (jack_ringbuffer_write_space(ring) < sizeof size + size) return false;
    jack_ringbuffer_write(ring, reinterpret_cast<const char*>(&size), sizeof size);
    jack_ringbuffer_write(ring, bytes, size);
    return true;
}

// Whether the ring holds a whole message; its length in *size. Take it with takeMessage.
bool peekMessage(jack_ringbuffer_t* ring, quint32* size) {
    return jack_ringbuffer_peek(ring, reinterpret_cast<char*>(size), sizeof *size) == sizeof *size &&
           jack_ringbuffer_read_space(ring) >= sizeof *size + *size;
}

// Takes the message peekMessage found into `to` (nullptr drops it).
void takeMessage(jack_ringbuffer_t* ring, quint32 size, char* to) {
    jack_ringbuffer_read_advance(ring, sizeof size);
    if (to)
        jack_ringbuffer_read(ring, to, size);
    else
        jack_ringbuffer_read_advance(ring, size);
}

// A client of the server that runs (never one started for it); nullptr when none runs.
jack_client_t* openClient(const QByteArray& name) {
    return jack_client_open(name.constData(), JackNoStartServer, nullptr);
}

// The full name of MIDI port `id` among the server's ports with these flags; empty past the last.
QByteArray portName(jack_client_t* client, unsigned long flags, int id) {
    QByteArray name;
    if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags)) {
        for (int i = 0; ports[i]; ++i)
            if (i == id) name = ports[i];
        jack_free(ports);
    }
    return name;
}

}  // namespace

// ---- input

JackMidiInput::JackMidiInput(const QByteArray& clientName) : clientName_(clientName) {}

JackMidiInput::~JackMidiInput() { close(); }

int JackMidiInput::open(int id) {
    close();
    client_ = openClient(clientName_);
    if (!client_) return MidiResult::NoDriver;
    const QByteArray source = portName(client_, JackPortIsOutput, id);
    const int result = source.isEmpty() ? MidiResult::BadDeviceId : start("tova in");
    if (result != MidiResult::Ok) {
        close();
        return result;
    }
    jack_connect(client_, source.constData(), jack_port_name(port_));
    return MidiResult::Ok;
}

int JackMidiInput::openVirtual(const QByteArray& portName) {
    close();
    client_ = openClient(clientName_);
    const int result = client_ ? start(portName) : MidiResult::NoDriver;
    if (result != MidiResult::Ok) close();
    return result;
}

int JackMidiInput::start(const QByteArray& portName) {
    ring_ = jack_ringbuffer_create(kRingSize);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    port_ = jack_port_register(client_, portName.constData(), JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    if (!ring_ || wake_ < 0 || !port_) return MidiResult::NoDriver;
    notifier_ = std::make_unique<QSocketNotifier>(wake_, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &JackMidiInput::deliver);
    if (jack_set_process_callback(client_, &JackMidiInput::process, this) != 0 || jack_activate(client_) != 0)
        return MidiResult::NoDriver;
    return MidiResult::Ok;
}

void JackMidiInput::close() {
    // Closing the client stops its process thread; only then goes what that thread uses.
    if (client_) jack_client_close(client_);
    client_ = nullptr;
    port_ = nullptr;
    notifier_.reset();
    if (wake_ >= 0) ::close(wake_);
    wake_ = -1;
    if (ring_) jack_ringbuffer_free(ring_);
    ring_ = nullptr;
    sysex_.clear();
}

int JackMidiInput::process(jack_nframes_t frames, void* self) {
    auto* me = static_cast<JackMidiInput*>(self);
    void* buffer = jack_port_get_buffer(me->port_, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    bool queued = false;
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0)
            queued |= writeMessage(me->ring_, reinterpret_cast<const char*>(event.buffer), quint32(event.size));
    }
    if (queued) {
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(me->wake_, &one, sizeof one);
    }
    return 0;
}

void JackMidiInput::deliver() {
    // Counted down before the ring is read: messages queued while it is read wake this again.
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t read = ::read(wake_, &count, sizeof count);
    quint32 size = 0;
    // A receiver connected directly may close the device.
    while (ring_ && peekMessage(ring_, &size)) {
        QByteArray event(qsizetype(size), Qt::Uninitialized);
        takeMessage(ring_, size, event.data());
        take(event);
    }
}

void JackMidiInput::take(const QByteArray& event) {
    // The server hands over whole messages, except that a system-exclusive message may come in
    // pieces, the first from 0xF0 and the last ending in 0xF7, with only real-time messages between.
    const auto first = quint8(event.front());
    const bool piece = first < 0x80 || first == 0xF7;
    if (!sysex_.isEmpty()) {
        if (first >= 0xF8) {
            emit received(event);
            return;
        }
        if (piece) {
            sysex_ += event;
            if (quint8(sysex_.back()) == 0xF7) emit received(std::exchange(sysex_, {}));
            return;
        }
        emit received(std::exchange(sysex_, {}));  // another message cut it short
    } else if (piece) {
        return;  // the rest of a message whose start was lost on the way
    }
    if (first == 0xF0 && quint8(event.back()) != 0xF7)
        sysex_ = event;
    else
        emit received(event);
}

// ---- output

JackMidiOutput::JackMidiOutput(const QByteArray& clientName) : clientName_(clientName) {}

JackMidiOutput::~JackMidiOutput() { close(); }

int JackMidiOutput::open(int id) {
    close();
    client_ = openClient(clientName_);
    if (!client_) return MidiResult::NoDriver;
    const QByteArray target = portName(client_, JackPortIsInput, id);
    const int result = target.isEmpty() ? MidiResult::BadDeviceId : start("tova out");
    if (result != MidiResult::Ok) {
        close();
        return result;
    }
    jack_connect(client_, jack_port_name(port_), target.constData());
    return MidiResult::Ok;
}

int JackMidiOutput::openVirtual(const QByteArray& portName) {
    close();
    client_ = openClient(clientName_);
    const int result = client_ ? start(portName) : MidiResult::NoDriver;
    if (result != MidiResult::Ok) close();
    return result;
}

int JackMidiOutput::start(const QByteArray& portName) {
    ring_ = jack_ringbuffer_create(kRingSize);
    port_ = jack_port_register(client_, portName.constData(), JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (!ring_ || !port_) return MidiResult::NoDriver;
    if (jack_set_process_callback(client_, &JackMidiOutput::process, this) != 0 || jack_activate(client_) != 0)
        return MidiResult::NoDriver;
    running_ = true;
    return MidiResult::Ok;
}

void JackMidiOutput::close() {
    if (running_) {
        // What was sent goes out at the server's next cycle: wait for it to be taken, though not for
        // ever, as a server that stopped cycling takes nothing.
        const QDeadlineTimer deadline(1000);
        while (jack_ringbuffer_read_space(ring_) > 0 && !deadline.hasExpired()) QThread::msleep(1);
    }
    running_ = false;
    // Closing the client stops its process thread; only then goes what that thread uses.
    if (client_) jack_client_close(client_);
    client_ = nullptr;
    port_ = nullptr;
    if (ring_) jack_ringbuffer_free(ring_);
    ring_ = nullptr;
}

void JackMidiOutput::send(const QByteArray& bytes) {
    if (!running_ || bytes.isEmpty()) return;
    writeMessage(ring_, bytes.constData(), quint32(bytes.size()));
}

int JackMidiOutput::process(jack_nframes_t frames, void* self) {
    auto* me = static_cast<JackMidiOutput*>(self);
    void* buffer = jack_port_get_buffer(me->port_, frames);
    jack_midi_clear_buffer(buffer);
    quint32 size = 0;
    while (peekMessage(me->ring_, &size)) {
        // All at the start of the cycle, in the order sent; what the cycle has no room for is dropped.
        jack_midi_data_t* data = jack_midi_event_reserve(buffer, 0, size);
        takeMessage(me->ring_, size, reinterpret_cast<char*>(data));
    }
    return 0;
}

}  // namespace tova
