// The event queue shared by the MIDI input thread and the main thread.
#include "io/MidiController.h"

#include "Logger.h"
#include "time/Timer.h"

MidiController::MidiController(const Timer *timer) : timer(timer) {}

MidiController::~MidiController() = default;

void MidiController::setQueueLimit(size_t limit) {
    std::lock_guard<std::mutex> lock(queueMutex);
    // A limit of 0 becomes 1, so pushEvent's loop always makes room and ends.
    queueLimit = limit > 0 ? limit : 1;
}

size_t MidiController::getQueueSize() {
    std::lock_guard<std::mutex> lock(queueMutex);
    return queue.size();
}

uint64_t MidiController::getDroppedEventCount() {
    std::lock_guard<std::mutex> lock(queueMutex);
    return droppedEvents;
}

void MidiController::pushEvent(const MidiEvent &event) {
    std::lock_guard<std::mutex> lock(queueMutex);
    // Handed-out events stay at the front until room is needed. With limit 3, queue [a,b,c] and
    // readIndex 2, popping a lowers readIndex to 1 and d is appended with nothing dropped. With
    // readIndex 0, the popped event was never read and is counted as dropped.
    while (queue.size() >= queueLimit) {
        queue.pop_front();
        if (readIndex > 0) {
            readIndex--;
            continue;
        }
        droppedEvents++;
        // Once until the next read, not once per event of a flood.
        if (!dropReported) {
            dropReported = true;
            LOG_WARNING("MIDI event queue full, dropping the oldest events. limit:%zu", queueLimit);
        }
    }
    queue.push_back(event);
}

void MidiController::addEvent(double deltaTime, const std::vector<uint8_t> &message) {
    if (message.empty()) {
        LOG_TRACE("Empty MIDI event received");
        return;
    }
    MidiEvent event;
    // Stamped on the input thread at arrival, so reads compare arrival time against the demo
    // clock.
    event.demoTime = timer ? timer->getTimeInSeconds() : 0.0;
    event.deltaTime = deltaTime;
    event.message = message;
    event.decodeStatus();
    LOG_DEBUG("MIDI Event: %s", event.toJsonString().c_str());
    pushEvent(event);
}

std::vector<MidiEvent> MidiController::getNewEvents() {
    std::vector<MidiEvent> events;
    double now = timer ? timer->getTimeInSeconds() : 0.0;
    std::lock_guard<std::mutex> lock(queueMutex);
    while (readIndex < queue.size()) {
        const MidiEvent &event = queue[readIndex];
        // Reading stops at the first event still ahead of now, even if later ones are due.
        if (event.demoTime > now) {
            break;
        }
        events.push_back(event);
        readIndex++;
    }
    // Re-arms pushEvent's single drop warning.
    dropReported = false;
    return events;
}
