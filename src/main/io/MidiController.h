// A MIDI input: the port it has open and the queue of events the MIDI library's input
// thread appends to, which the main thread reads in demo-time order. The queue is
// bounded, so a controller that sends faster than the demo reads cannot exhaust memory.
#pragma once

#include "io/MidiEvent.h"
#include "io/MidiPort.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

class Timer;

class MidiController {
public:
    static constexpr size_t DEFAULT_QUEUE_LIMIT = 10000;

    // `timer` stamps the events; without one they carry demo time 0.
    explicit MidiController(const Timer *timer);
    virtual ~MidiController();
    MidiController(const MidiController &) = delete;
    MidiController &operator=(const MidiController &) = delete;

    virtual bool init() = 0;
    virtual bool deinit() = 0;
    virtual std::vector<MidiPort> listAvailablePorts() = 0;
    virtual bool connect(uint32_t port) = 0;
    virtual bool disconnect() = 0;

    // Appends under the queue's mutex; at the limit, events already handed out go
    // first, then the oldest waiting ones.
    virtual void pushEvent(const MidiEvent &event);
    // On the MIDI input thread: stamps, decodes and queues one message.
    virtual void addEvent(double deltaTime, const std::vector<uint8_t> &message);
    // The queued events whose demo time has come, each handed out once.
    virtual std::vector<MidiEvent> getNewEvents();

    const MidiPort &getPort() const { return port; }
    void setQueueLimit(size_t limit);
    size_t getQueueSize();
    // Events dropped at the limit before anyone read them.
    uint64_t getDroppedEventCount();

protected:
    MidiPort port;

private:
    const Timer *timer;
    std::deque<MidiEvent> queue;
    uint64_t readIndex = 0;
    size_t queueLimit = DEFAULT_QUEUE_LIMIT;
    uint64_t droppedEvents = 0;
    bool dropReported = false;
    std::mutex queueMutex;
};
