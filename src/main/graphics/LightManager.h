// The process-wide list of lights, the active-light count and the lighting switch. The
// first lights up to the active count are the ones shaders see; while lighting is off
// (2D drawing) the active count reads 0. Main thread only.
#pragma once

#include "graphics/Light.h"

#include <cstdint>
#include <deque>

class LightManager {
public:
    static LightManager &getInstance();

    void setLighting(bool on) { lighting = on; }
    bool isLighting() const { return lighting; }
    // Refused with an ERROR above the demo's "maxActiveLightCount"; not compared with
    // the number of lights in the list.
    void setActiveLightCount(uint32_t count);
    // The stored count while lighting is on, else 0.
    uint32_t getActiveLightCount() const;
    // The count the demo switched on, whatever the lighting switch says.
    uint32_t getStoredActiveLightCount() const { return activeLightCount; }
    // Replaces the light at index, or appends it when index is the list size.
    void setLight(uint32_t index, const Light &light);
    // The light at index, writable in place; index equal to the list size appends a
    // default light first.
    Light &getLight(uint32_t index);
    size_t getLightCount() const { return lights.size(); }

private:
    LightManager() = default;
    LightManager(const LightManager &) = delete;
    LightManager &operator=(const LightManager &) = delete;

    bool lighting = true;
    uint32_t activeLightCount = 0;
    // A deque: references handed out by getLight stay valid when lights are appended.
    std::deque<Light> lights;
};
