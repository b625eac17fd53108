// The host registration shared by every menu technology.
#include "ui/menu/Menu.h"

namespace {

MenuHost *menuHost = nullptr;

}  // namespace

void Menu::setHost(MenuHost *host) {
    menuHost = host;
}

MenuHost *Menu::getHost() {
    return menuHost;
}
