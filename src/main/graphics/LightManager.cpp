// Light list with bounds that log instead of failing.
#include "graphics/LightManager.h"

#include "Logger.h"
#include "Settings.h"

// A function-local static: it is built on first use and lives until the process exits.
LightManager &LightManager::getInstance() {
    static LightManager instance;
    return instance;
}

// A refused count keeps the previous one; for example, with maxActiveLightCount 8, asking for 9
// logs and the count stays as it was.
void LightManager::setActiveLightCount(uint32_t count) {
    const uint32_t maximum = DemoSettings::getInstance().graphics.maxActiveLightCount;
    if (count > maximum) {
        LOG_ERROR("Attempted to set more lights than allowed. maxActiveLightCount:%u, activeLightCount:%u", maximum,
                  count);
        return;
    }
    activeLightCount = count;
}

uint32_t LightManager::getActiveLightCount() const {
    return lighting ? activeLightCount : 0;
}

// The list can grow only one light at a time: with 3 lights, index 3 appends and index 4 is logged
// and ignored.
void LightManager::setLight(uint32_t index, const Light &light) {
    if (index < lights.size()) {
        lights[index] = light;
    } else if (index == lights.size()) {
        lights.push_back(light);
    } else {
        LOG_ERROR("Attempted to set light over currently initialized lights. lightIndex:%u, lights:%u", index,
                  static_cast<unsigned>(lights.size()));
    }
}

// An index past the end still returns a usable reference (light 0) instead of failing; with 2
// lights, index 5 logs and yields light 0.
Light &LightManager::getLight(uint32_t index) {
    if (index == lights.size()) {
        setLight(index, Light());
    } else if (index > lights.size()) {
        LOG_ERROR("Attempted to get light that has not been initialized. lightIndex:%u, lights:%u", index,
                  static_cast<unsigned>(lights.size()));
        // With no light at all there is no light 0 to fall back on: make it.
        if (lights.empty()) {
            setLight(0, Light());
        }
        return lights[0];
    }
    return lights[index];
}
