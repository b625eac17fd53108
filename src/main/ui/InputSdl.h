// SDL2 input: drains the event queue each frame, hands every event to Dear ImGui when
// it is ready for them, routes window events to the window they belong to, keeps the
// pressed-key map and runs the Ctrl shortcuts of tool mode.
#pragma once

#include "ui/Input.h"

#include <SDL.h>

#include <map>
#include <vector>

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
    // Whether this press of Escape ends the program (see pollEvents).
    bool escapeEndsProgram(const SDL_KeyboardEvent &key) const;
    // Hands the event to the GUI library, or holds a key's release back (see pollEvents).
    void passToGui(const SDL_Event &event);
    void passHeldReleases();

    // A key release held back from the GUI library, and the GUI frame its press came in.
    struct HeldRelease {
        SDL_Event event;
        int guiFrame;
    };
    std::vector<HeldRelease> heldReleases;
    // The GUI frame in which each key's last press was handed over.
    std::map<SDL_Scancode, int> pressFrames;

    bool userExit = false;
    SDL_Event *event;
    bool ctrlDown = false;
    bool shiftDown = false;
};
