#pragma once

#include "platform/midi/MidiInputDevice.h"
#include "platform/midi/MidiOutputDevice.h"

#include <QByteArray>

#include <jack/jack.h>
#include <jack/ringbuffer.h>

#include <memory>

class QSocketNotifier;

namespace tova {

// MIDI devices on a JACK server: each one a JACK client of its own with one port.
//
// The JACK server's client library stops a client's process thread by cancelling it wherever it is,
// and may do so while a late cycle's process callback still runs (on a loaded machine the thread can
// be held up there for a long while). So the process callbacks here only move bytes through a ring
// buffer, take no lock and allocate nothing; nothing they touch is freed, and no port removed, until
// the client is closed. (RtMidi's JACK devices do not hold to this: its output frees the ring buffer
// its process callback reads before it closes the client, and removes its port while the client
// runs, and either crashes when a cycle runs late; its input calls into the program, which
// allocates and locks, from the process thread.)
//
// Device ids are the order in which the server lists the ports, as RtMidi numbers them.

// A client of the running server with one MIDI port and a ring buffer of messages between its
// process thread and the program.
struct JackMidiClient {
    jack_client_t* client = nullptr;
    jack_port_t* port = nullptr;
    jack_ringbuffer_t* ring = nullptr;
    unsigned long flags = 0;  // JackPortIsInput or JackPortIsOutput
    QByteArray peer;          // the other client's port to connect to once running; empty: none

    // Opens the client with its port of this kind and its ring. With `id` >= 0 the peer is the
    // server's port `id` among those of the other kind; a `MidiResult` code.
    int open(const QByteArray& clientName, const QByteArray& portName, unsigned long portFlags, int id);
    // Starts the server's cycles on `process` and connects the peer.
    int run(JackProcessCallback process, void* arg);
    // Closes the client, which stops its process thread, and only then frees the ring.
    void close();
};

// Receives from an output port of another client. `received` is emitted on the thread that opened
// the device, from its event loop.
class JackMidiInput : public MidiInputDevice {
    Q_OBJECT
public:
    explicit JackMidiInput(const QByteArray& clientName = "tova");
    ~JackMidiInput() override;
    int open(int id) override;
    // An input port named `portName` that other clients connect to, connected to nothing.
    int openVirtual(const QByteArray& portName);
    void close() override;

private:
    static int process(jack_nframes_t frames, void* self);
    int start(int id, const QByteArray& portName);
    void deliver();
    void take(const QByteArray& event);
    QByteArray clientName_;
    JackMidiClient jack_;
    int wake_ = -1;  // an event counter the process thread bumps when it queued messages
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray sysex_;  // a system-exclusive message whose end has not come yet
};

// Sends to an input port of another client. `send` is called from one thread at a time.
class JackMidiOutput : public MidiOutputDevice {
public:
    explicit JackMidiOutput(const QByteArray& clientName = "tova");
    ~JackMidiOutput() override;
    int open(int id) override;
    // An output port named `portName` that other clients connect to, connected to nothing.
    int openVirtual(const QByteArray& portName);
    void close() override;
    void send(const QByteArray& bytes) override;

private:
    static int process(jack_nframes_t frames, void* self);
    int start(int id, const QByteArray& portName);
    QByteArray clientName_;
    JackMidiClient jack_;
    bool running_ = false;  // activated: the server runs its cycles
};

}  // namespace tova
