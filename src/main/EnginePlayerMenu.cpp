// The start menu as the player runs it during start-up, and the services the menu
// takes from the player: the script engine and the renderer.
#include "EnginePlayerMenu.h"

#include "EnginePlayer.h"
#include "Logger.h"
#include "Settings.h"
#include "graphics/Graphics.h"
#include "script/ScriptEngineDuktape.h"
#include "ui/Gui.h"
#include "ui/Input.h"
#include "ui/menu/MenuImGui.h"

bool EnginePlayerMenu::evaluate(const std::string &code) {
    return ScriptEngineDuktape::getInstance()->evalString(code);
}

void EnginePlayerMenu::clearFrame(uint32_t width, uint32_t height) {
    Graphics *graphics = player.getGraphics();
    graphics->setViewport(0, 0, width, height);
    graphics->setClearColor(Color(0.0, 0.0, 0.0, 0.0));
    graphics->clear();
}

void EnginePlayerMenu::releaseGraphics() {
    player.getGraphics()->exit();
}

bool EnginePlayer::runStartMenu() {
    MenuImGui &startMenu = MenuImGui::getInstance();
    menu = &startMenu;
    menuWindow = &startMenu;
    startMenu.init();
    // A menu window that cannot open has logged why; start-up fails, not quietly.
    if (!startMenu.open()) {
        startMenu.exit();
        return false;
    }
    startMenu.exit();
    // The loop ended on the user-exit flag, which the program entry reads to end with
    // success.
    if (startMenu.isQuit()) {
        gui->exit();
        LOG_INFO("User requested exit in the menu");
        return false;
    }
    input->setUserExit(false);
    return true;
}
