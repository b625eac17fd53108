// Sockets and MIDI for scripts: TCP and UDP client sockets that a script creates,
// drives with its own buffers and deletes, and the MIDI events whose demo time has
// come, as objects of their JSON form.
#include "Logger.h"
#include "io/MidiController.h"
#include "io/MidiManager.h"
#include "io/Socket.h"
#include "script/bindings/ScriptBindingState.h"
#include "script/bindings/ScriptFunctionTable.h"
#include "script/bindings/ScriptObjectArguments.h"

#include <unordered_set>

// Lets SCRIPT_FUNCTION rows take a Socket * parameter, read through the engine-object argument for
// the Socket kind; the lambdas below still check it for null before any use.
template <> struct ScriptArgument<Socket *> : ScriptEngineObjectArgument<Socket, ScriptObjectKind::Socket> {};

namespace {

// The sockets made by socketNew, held in the shared binding state; socketDelete frees only sockets
// found in this set.
std::unordered_set<Socket *> &scriptSockets() {
    return ScriptBindingState::getInstance().scriptSockets;
}

duk_ret_t duk_socketNew(duk_context *ctx) {
    // The socket joins the set before the script sees it, so a later socketDelete can recognise
    // it; the script receives the bare pointer.
    Socket *socket = new Socket();
    scriptSockets().insert(socket);
    duk_push_pointer(ctx, socket);
    return 1;
}

duk_ret_t duk_socketDelete(duk_context *ctx) {
    Socket *socket = readEngineObject<Socket>(ctx, 0, ScriptObjectKind::Socket, __func__);
    // erase returns how many entries went, so a socket that is not in the set (not made by
    // socketNew, or deleted already) is never deleted, and a second socketDelete of the same
    // pointer does nothing.
    if (socket && scriptSockets().erase(socket) > 0) {
        delete socket;  // closes an open connection
    }
    return 0;
}

duk_ret_t duk_socketSendData(duk_context *ctx) {
    Socket *socket = readEngineObject<Socket>(ctx, 0, ScriptObjectKind::Socket, __func__);
    ScriptBytes bytes = readBytes(ctx, 1);
    // With no socket the call short-circuits to false and nothing is sent; the script's whole
    // buffer goes out with its size.
    duk_push_boolean(ctx, socket && socket->sendData(bytes.data, bytes.size, 0));
    return 1;
}

duk_ret_t duk_socketReceiveData(duk_context *ctx) {
    Socket *socket = readEngineObject<Socket>(ctx, 0, ScriptObjectKind::Socket, __func__);
    ScriptBytes bytes = readBytes(ctx, 1);
    // The reply is written into the script's own buffer, up to that buffer's size; false when
    // there is no socket.
    duk_push_boolean(ctx, socket && socket->receiveData(bytes.data, bytes.size, 0));
    return 1;
}

duk_ret_t duk_midiManagerPollEvents(duk_context *ctx) {
    duk_push_array(ctx);
    duk_uarridx_t index = 0;
    // Events of every controller go into one flat array, one controller after another, indexed
    // from 0 without gaps.
    for (MidiController *controller : MidiManager::getInstance().getMidiControllers()) {
        for (const MidiEvent &event : controller->getNewEvents()) {
            duk_push_string(ctx, event.toJsonString().c_str());
            // The decode replaces the string on top of the stack with the parsed value, so the put
            // below stores an object, not its text.
            duk_json_decode(ctx, -1);
            duk_put_prop_index(ctx, -2, index++);
        }
    }
    return 1;
}

const ScriptFunctionRow MIDI_ROWS[] = {
    {"midiManagerPollEvents", duk_midiManagerPollEvents, 0},
};

const ScriptFunctionRow SOCKET_ROWS[] = {
    {"socketNew", duk_socketNew, 0},
    {"socketDelete", duk_socketDelete, 1},
    SCRIPT_FUNCTION(socketSetHost,
                    [](Socket *socket, const char *host) {
                        if (socket && host) {
                            socket->setHost(host);
                        }
                    }),
    SCRIPT_FUNCTION(socketSetPort,
                    [](Socket *socket, uint32_t port) {
                        if (socket) {
                            // Scripts pass the port unsigned; it is narrowed to the socket's
                            // int32_t.
                            socket->setPort(static_cast<int32_t>(port));
                        }
                    }),
    SCRIPT_FUNCTION(socketSetType,
                    [](Socket *socket, uint32_t type) {
                        if (socket) {
                            // Only 1 selects UDP; any other value, 0 and 2 included, gives TCP.
                            socket->setType(type == 1 ? SocketType::UDP : SocketType::TCP);
                        }
                    }),
    SCRIPT_FUNCTION(socketEstablishConnection,
                    [](Socket *socket) -> bool { return socket && socket->establishConnection(); }),
    SCRIPT_FUNCTION(socketCloseConnection, [](Socket *socket) -> bool { return socket && socket->closeConnection(); }),
    {"socketSendData", duk_socketSendData, 2},
    {"socketReceiveData", duk_socketReceiveData, 2},
};

}  // namespace

const ScriptFunctionList MIDI_FUNCTIONS = makeScriptFunctionList(MIDI_ROWS);
const ScriptFunctionList SOCKET_FUNCTIONS = makeScriptFunctionList(SOCKET_ROWS);
