#include "EnginePlayer.h"

EnginePlayer &EnginePlayer::getInstance() {
    static EnginePlayer instance;
    return instance;
}

EnginePlayer::EnginePlayer() {
    scheduleLoad();
}

EnginePlayer::~EnginePlayer() = default;

void EnginePlayer::scheduleLoad() {
    loadPending = true;
    loadingPercent = 0.0;
}
