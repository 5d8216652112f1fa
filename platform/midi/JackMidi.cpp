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

}  // namespace

// ---- one client

int JackMidiClient::open(const QByteArray& clientName, const QByteArray& portName, unsigned long portFlags, int id) {
    flags = portFlags;
    // A client of the server that runs, never one started for it.
    client = jack_client_open(clientName.constData(), JackNoStartServer, nullptr);
    if (!client) return MidiResult::NoDriver;
    if (id >= 0) {
        const unsigned long other = flags == JackPortIsInput ? JackPortIsOutput : JackPortIsInput;
        if (const char** ports = jack_get_ports(client, nullptr, JACK_DEFAULT_MIDI_TYPE, other)) {
            for (int i = 0; ports[i]; ++i)
                if (i == id) peer = ports[i];
            jack_free(ports);
        }
        if (peer.isEmpty()) return MidiResult::BadDeviceId;
    }
    ring = jack_ringbuffer_create(kRingSize);
    port = jack_port_register(client, portName.constData(), JACK_DEFAULT_MIDI_TYPE, flags, 0);
    return ring && port ? MidiResult::Ok : MidiResult::NoDriver;
}

int JackMidiClient::run(JackProcessCallback process, void* arg) {
    if (jack_set_process_callback(client, process, arg) != 0 || jack_activate(client) != 0)
        return MidiResult::NoDriver;
    if (!peer.isEmpty()) {
        if (flags == JackPortIsInput)
            jack_connect(client, peer.constData(), jack_port_name(port));
        else
            jack_connect(client, jack_port_name(port), peer.constData());
    }
    return MidiResult::Ok;
}

void JackMidiClient::close() {
    if (client) jack_client_close(client);
    client = nullptr;
    port = nullptr;
    if (ring) jack_ringbuffer_free(ring);
    ring = nullptr;
    peer.clear();
}

// ---- input

JackMidiInput::JackMidiInput(const QByteArray& clientName) : clientName_(clientName) {}

JackMidiInput::~JackMidiInput() { close(); }

int JackMidiInput::open(int id) { return start(id, "tova in"); }

int JackMidiInput::openVirtual(const QByteArray& portName) { return start(-1, portName); }

int JackMidiInput::start(int id, const QByteArray& portName) {
    close();
    int result = jack_.open(clientName_, portName, JackPortIsInput, id);
    if (result == MidiResult::Ok) {
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0) {
            result = MidiResult::NoDriver;
        } else {
            notifier_ = std::make_unique<QSocketNotifier>(wake_, QSocketNotifier::Read);
            connect(notifier_.get(), &QSocketNotifier::activated, this, &JackMidiInput::deliver);
            result = jack_.run(&JackMidiInput::process, this);
        }
    }
    if (result != MidiResult::Ok) close();
    return result;
}

void JackMidiInput::close() {
    jack_.close();  // first: its process thread uses what follows
    notifier_.reset();
    if (wake_ >= 0) ::close(wake_);
    wake_ = -1;
    sysex_.clear();
}

int JackMidiInput::process(jack_nframes_t frames, void* self) {
    auto* me = static_cast<JackMidiInput*>(self);
    void* buffer = jack_port_get_buffer(me->jack_.port, frames);
    const uint32_t count = jack_midi_get_event_count(buffer);
    bool queued = false;
    for (uint32_t i = 0; i < count; ++i) {
        jack_midi_event_t event;
        if (jack_midi_event_get(&event, buffer, i) == 0 && event.size > 0)
            queued |= writeMessage(me->jack_.ring, reinterpret_cast<const char*>(event.buffer), quint32(event.size));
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
    while (jack_.ring && peekMessage(jack_.ring, &size)) {
        QByteArray event(qsizetype(size), Qt::Uninitialized);
        takeMessage(jack_.ring, size, event.data());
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

int JackMidiOutput::open(int id) { return start(id, "tova out"); }

int JackMidiOutput::openVirtual(const QByteArray& portName) { return start(-1, portName); }

int JackMidiOutput::start(int id, const QByteArray& portName) {
    close();
    int result = jack_.open(clientName_, portName, JackPortIsOutput, id);
    if (result == MidiResult::Ok) result = jack_.run(&JackMidiOutput::process, this);
    running_ = result == MidiResult::Ok;
    if (!running_) close();
    return result;
}

void JackMidiOutput::close() {
    if (running_) {
        // What was sent goes out at the server's next cycle: wait for it to be taken, though not for
        // ever, as a server that stopped cycling takes nothing.
        const QDeadlineTimer deadline(1000);
        while (jack_ringbuffer_read_space(jack_.ring) > 0 && !deadline.hasExpired()) QThread::msleep(1);
    }
    running_ = false;
    jack_.close();
}

void JackMidiOutput::send(const QByteArray& bytes) {
    if (!running_ || bytes.isEmpty()) return;
    writeMessage(jack_.ring, bytes.constData(), quint32(bytes.size()));
}

int JackMidiOutput::process(jack_nframes_t frames, void* self) {
    auto* me = static_cast<JackMidiOutput*>(self);
    void* buffer = jack_port_get_buffer(me->jack_.port, frames);
    jack_midi_clear_buffer(buffer);
    quint32 size = 0;
    while (peekMessage(me->jack_.ring, &size)) {
        // All at the start of the cycle, in the order sent; what the cycle has no room for is dropped.
        jack_midi_data_t* data = jack_midi_event_reserve(buffer, 0, size);
        takeMessage(me->jack_.ring, size, reinterpret_cast<char*>(data));
    }
    return 0;
}

}  // namespace tova
