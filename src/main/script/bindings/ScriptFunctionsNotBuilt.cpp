// The names of global script functions whose groups are not built yet, each list in
// registration order. A row here has no function and installs nothing; the group's own
// file takes its list over (with the same names, in the same order) when it is built.
#include "script/bindings/ScriptFunctionTable.h"

namespace {

// MIDI
const ScriptFunctionRow MIDI_ROWS[] = {
    {"midiManagerPollEvents", nullptr, 0},
};

// HTTP requests
const ScriptFunctionRow HTTP_ROWS[] = {
    {"curlAsyncSend", nullptr, 0},
    {"processFutures", nullptr, 0},
};

// Sockets
const ScriptFunctionRow SOCKET_ROWS[] = {
    {"socketNew", nullptr, 0},
    {"socketDelete", nullptr, 0},
    {"socketSetHost", nullptr, 0},
    {"socketSetPort", nullptr, 0},
    {"socketSetType", nullptr, 0},
    {"socketEstablishConnection", nullptr, 0},
    {"socketCloseConnection", nullptr, 0},
    {"socketSendData", nullptr, 0},
    {"socketReceiveData", nullptr, 0},
};

}  // namespace

const ScriptFunctionList MIDI_FUNCTIONS = makeScriptFunctionList(MIDI_ROWS);
const ScriptFunctionList HTTP_FUNCTIONS = makeScriptFunctionList(HTTP_ROWS);
const ScriptFunctionList SOCKET_FUNCTIONS = makeScriptFunctionList(SOCKET_ROWS);
