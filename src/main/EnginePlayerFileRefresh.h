// The player's side of hot reload: the cached files of the resource managers in the
// order the watcher tests them, and the clock, title and redraw that a reload touches.
// The player registers one of these with the file refresh manager while it exists.
#pragma once

#include "io/FileRefreshManager.h"

class EnginePlayer;

class EnginePlayerFileRefresh : public FileRefreshHost {
public:
    explicit EnginePlayerFileRefresh(EnginePlayer &player) : player(player) {}

    void listFiles(std::vector<File *> &files) override;
    bool isPaused() const override;
    void pause(bool pause) override;
    void restoreTitle() override;
    void redraw() override;

private:
    EnginePlayer &player;
};
