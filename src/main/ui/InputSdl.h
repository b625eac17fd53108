// SDL2 input: drains the event queue each frame, hands every event to Dear ImGui when
// it is ready for them, routes window events to the window they belong to, keeps the
// pressed-key map and runs the Ctrl shortcuts of tool mode.
#pragma once

#include "ui/Input.h"

#include <SDL.h>

class InputSdl : public Input {
public:
    static InputSdl &getInstance();

    bool init() override;
    bool exit() override;
    bool setUserExit(bool userExit) override;
    bool isUserExit() const override;
    void pollEvents() override;
    bool hasPendingInput() override;

    void processEvent(const SDL_Event &event);

private:
    InputSdl();
    ~InputSdl() override;
    InputSdl(const InputSdl &) = delete;
    InputSdl &operator=(const InputSdl &) = delete;

    void processWindowEvent(const SDL_WindowEvent &event);
    void processKeyDown(const SDL_KeyboardEvent &event);
    void processKeyUp(const SDL_KeyboardEvent &event);

    bool userExit = false;
    SDL_Event *event;
    bool ctrlDown = false;
    bool shiftDown = false;
};
