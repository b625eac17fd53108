// The client side of the GNU Rocket sync-tracker protocol over TCP: the handshake,
// track requests, the editor's key edits, seeks, pauses and save requests, and the
// row the demo plays. Never blocks the frame loop for long: commands are collected
// as their bytes arrive, and an editor that stops mid-command or does not answer is
// dropped after a bounded time.
#pragma once

#include "sync/SyncDevice.h"

#include <cstddef>
#include <cstdint>

struct sync_cb {
    // The editor paused (flag non-zero) or resumed (flag 0).
    void (*pause)(void *argument, int flag);
    // The editor moved its cursor to the row.
    void (*set_row)(void *argument, int row);
    // Non-zero while the demo plays.
    int (*is_playing)(void *argument);
};

// Command bytes of the protocol.
enum sync_command : uint8_t {
    SYNC_SET_KEY = 0,
    SYNC_DELETE_KEY = 1,
    SYNC_GET_TRACK = 2,
    SYNC_SET_ROW = 3,
    SYNC_PAUSE = 4,
    SYNC_SAVE_TRACKS = 5,
};

extern const char SYNC_CLIENT_GREETING[];  // "hello, synctracker!"
extern const char SYNC_SERVER_GREETING[];  // "hello, demo!"

// Connects to the editor (closing an open connection first). On success every track's
// keys are dropped and every track is requested again, in index order; on failure the
// tracks keep their keys. 0 or -1.
int sync_tcp_connect(sync_device *device, const char *host, unsigned short port);
// Handles every whole command that has arrived, then sends the row when the demo plays
// and the row changed. -1, with the connection closed, when the connection is lost or
// the editor sent something wrong.
int sync_update(sync_device *device, int row, const sync_cb *callbacks, void *argument);
// The two halves of an update, for a caller that works out the row it shows from what
// the commands did: the commands that have arrived (at most the device's receive
// budget of them), with their key edits applied at the end...
int sync_process_commands(sync_device *device, const sync_cb *callbacks, void *argument);
// ...then the row, sent when the demo plays and it changed.
int sync_send_row(sync_device *device, int row, const sync_cb *callbacks, void *argument);
// The row, sent whether the demo plays or not when it differs from the last one sent:
// where the demo stopped as the editor paused it.
int sync_report_row(sync_device *device, int row);
// Waits at most `timeoutMs` for bytes from the editor (or its closing); true when some
// arrived, false at the timeout or without a connection.
bool sync_wait_for_commands(const sync_device *device, int timeoutMs);
// Sends GET_TRACK for the track at `index`; -1, with the connection closed, on failure.
int sync_request_track(sync_device *device, size_t index);
void sync_close_connection(sync_device *device);
