// Reading the sync tracker's XML export:
// <sync><tracks><track name="..."><key row="" value="" interpolation=""/>...</track></tracks></sync>
// Exports are edited by hand too, so keys are put in row order and a track without a
// name is refused rather than trusted.
#include "Logger.h"
#include "io/File.h"
#include "sync/SyncRocket.h"

#include <tinyxml2.h>

#include <new>

namespace {

// Reads one key element. A missing or unparsable attribute keeps its default (row 0, value 0.0,
// KEY_STEP), because tinyxml2's Query calls leave the target unchanged on failure. The
// interpolation is not range-checked here; the caller does that.
track_key readKey(const tinyxml2::XMLElement *element) {
    track_key key;
    int row = 0;
    float value = 0.0f;
    int type = KEY_STEP;
    element->QueryIntAttribute("row", &row);
    element->QueryFloatAttribute("value", &value);
    element->QueryIntAttribute("interpolation", &type);
    key.row = row;
    key.value = value;
    key.type = type;
    return key;
}

}  // namespace

bool SyncRocket::parseRocketXml(const std::string &path) {
    // Cleared first, so every early return leaves it false; only a pass that reaches the end sets
    // it.
    rocketXmlInUse = false;
    if (!device) {
        LOG_FATAL("GNU Rocket not initialized, will not parse");
        return false;
    }
    File file(path);
    const std::string &resolved = file.getFilePath();
    if (!file.isFile()) {
        LOG_TRACE("No rocket file exists: '%s'", resolved.c_str());
        return false;
    }
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLError error = document.LoadFile(resolved.c_str());
    if (error != tinyxml2::XML_SUCCESS) {
        LOG_ERROR("Could not load file '%s', error:%d", resolved.c_str(), static_cast<int>(error));
        return false;
    }
    const tinyxml2::XMLElement *sync = document.FirstChildElement("sync");
    if (!sync) {
        LOG_ERROR("Could not parse xml, missing sync element");
        return false;
    }
    const tinyxml2::XMLElement *tracks = sync->FirstChildElement("tracks");
    if (!tracks) {
        LOG_ERROR("Could not parse xml, missing tracks element");
        return false;
    }

    // Counts only tracks created from the file, not tracks that were skipped.
    int loaded = 0;
    for (const tinyxml2::XMLElement *element = tracks->FirstChildElement("track"); element;
         element = element->NextSiblingElement("track")) {
        const char *name = element->Attribute("name");
        // A missing or empty name skips just this track with an error; the remaining tracks are
        // still read.
        if (!name || !*name) {
            LOG_ERROR("Could not parse xml, track without a name in '%s' on line %d", resolved.c_str(),
                      element->GetLineNum());
            continue;
        }
        // While connected, the file's keys are ignored and each named track is only passed to
        // getTrack.
        if (connected) {
            getTrack(name);
            continue;
        }
        const tinyxml2::XMLElement *firstKey = element->FirstChildElement("key");
        // A track already on the device keeps its keys, and a track with no key elements is not
        // created.
        if (find_track(device.get(), name) >= 0 || !firstKey) {
            continue;
        }
        std::vector<track_key> keys;
        bool unknownType = false;
        try {
            for (const tinyxml2::XMLElement *keyElement = firstKey; keyElement;
                 keyElement = keyElement->NextSiblingElement("key")) {
                keys.push_back(readKey(keyElement));
                // An interpolation outside 0 to KEY_TYPE_COUNT - 1 (for example -1 or 7) becomes
                // KEY_STEP; one warning per track follows the loop.
                if (keys.back().type < 0 || keys.back().type >= KEY_TYPE_COUNT) {
                    keys.back().type = KEY_STEP;
                    unknownType = true;
                }
            }
        } catch (const std::bad_alloc &) {
            LOG_FATAL("Could not allocate memory. track:'%s', keys:%d", name, static_cast<int>(keys.size()));
            return false;
        }
        if (unknownType) {
            LOG_WARNING("Unknown interpolation in the rocket file, stepping instead. track:'%s'", name);
        }
        // A negative index is taken as an allocation failure.
        int index = create_track(device.get(), name);
        if (index < 0) {
            LOG_FATAL("Could not allocate memory. track:'%s', keys:%d", name, static_cast<int>(keys.size()));
            return false;
        }
        sync_track *track = device->tracks[static_cast<size_t>(index)].get();
        LOG_TRACE("Rocket sync added! track:'%s' (%p), keys:%d", name, static_cast<void *>(track),
                  static_cast<int>(keys.size()));
        // Sorting keeps the track's rows strictly ascending for the binary search. For example,
        // rows 10, 5, 10 become 5, 10, and the later key on row 10 wins.
        sync_sort_keys(keys);
        track->keys = std::move(keys);
        loaded++;
    }

    // Reached even when every track was skipped and loaded is 0.
    rocketXmlInUse = true;
    LOG_INFO("Loaded GNU Rocket file. file:'%s', tracks:%d", resolved.c_str(), loaded);
    return true;
}
