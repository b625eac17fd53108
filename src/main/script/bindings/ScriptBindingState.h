// State that the script bindings share for the whole process: the textured quads
// handed to scripts, the one text object, the immediate-mode mesh, the loading
// counters and the pending HTTP requests. The objects holding GL resources are made by
// the bindings that use them and released by the script engine's exit, while the GL
// context still exists (not by static destruction after it is gone).
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CurlCall;
class Mesh;
class Socket;
class Text;
class TexturedQuad;

// The quads made by imageLoadImage, videoLoad and fboInit, each with the scripts that
// hold it: the one whose code made it and every one that has passed it to a function
// since. Scripts never free quads; freeing a script lets go of its holds, and a quad
// goes when no script holds it any more. Quads made while no script file runs (code
// evaluated directly in the heap) are held by the engine and go at its exit. So a
// helper script that is freed or reloaded takes only its own quads along, never those
// that other scripts still draw.
class ScriptTextureSet {
public:
    // `holder` is the script the quad is made for (none: the engine).
    void add(std::shared_ptr<TexturedQuad> quad, const void *holder);
    // A script uses a quad of the set; it holds it from now on. Quads outside the set
    // are left alone.
    void hold(const TexturedQuad *quad, const void *holder);
    // Lets go of every hold of `holder`; the quads no one holds any more are released.
    void release(const void *holder);
    void clear();
    bool contains(const TexturedQuad *quad) const { return entries.count(quad) != 0; }
    size_t size() const { return entries.size(); }

private:
    struct Entry {
        std::shared_ptr<TexturedQuad> quad;
        std::vector<const void *> holders;
    };
    std::unordered_map<const TexturedQuad *, Entry> entries;
};

// The script whose code runs now, for the quads it makes and uses: script files push
// themselves while they load, free and run code (innermost wins, since evalFile nests).
class ScriptHolderScope {
public:
    explicit ScriptHolderScope(const void *script);
    ~ScriptHolderScope();
    ScriptHolderScope(const ScriptHolderScope &) = delete;
    ScriptHolderScope &operator=(const ScriptHolderScope &) = delete;

    // None when no script file runs.
    static const void *current();
};

class ScriptBindingState {
public:
    static ScriptBindingState &getInstance();

    // Quads handed to scripts, with the scripts that hold them.
    ScriptTextureSet scriptTextures;
    // The text object that every text function configures and draws.
    std::shared_ptr<Text> scriptText;
    // The mesh that glBegin ... glEnd fill and draw.
    std::shared_ptr<Mesh> immediateModeMesh;
    // The meshes that meshNew made and meshDelete has not deleted yet. Only these may be
    // deleted by a script (a quad's or a model's mesh is live too, but not the script's);
    // those a script never deletes go with the graphics at exit.
    std::unordered_set<Mesh *> scriptMeshes;
    // Loading progress announced by the loader script.
    int32_t resourceCount = 0;
    int32_t resourcesLoaded = 0;
    // Pending script HTTP requests in start order; each task hands its call back here.
    std::list<std::future<std::shared_ptr<CurlCall>>> curlFutures;
    // The sockets that socketNew made and socketDelete has not deleted yet.
    std::unordered_set<Socket *> scriptSockets;
    // The shader files shaderLoad has reported missing, until each turns up or scripts
    // load anew. In tool mode the loader asks for a program's files every frame until
    // they load; an ERROR on each try would pause the demo again on every frame.
    std::unordered_set<std::string> missingShadersReported;

    // Drops every object that holds GL resources (the quads, the text, the meshes).
    void releaseGraphics();
    // Waits for the pending HTTP requests and drops them (their objects live in the
    // heap that goes next), and deletes the sockets scripts left open.
    void releaseNetwork();

private:
    ScriptBindingState() = default;
};

// Ties the loading counters to the script load whose code announces the resources. The
// outermost load starts a new loading phase from zero (and reports missing shader files
// afresh), and a load that fails gives back the counters it found before running the
// next attempt (its roll-back included): what a failed init announced or loaded never
// skews the load after it, and a nested file that fails leaves the phase of the file
// that evaluated it as it was. Lives on the stack of Script::load, on the main thread.
class ScriptLoadingScope {
public:
    ScriptLoadingScope();
    ~ScriptLoadingScope();
    ScriptLoadingScope(const ScriptLoadingScope &) = delete;
    ScriptLoadingScope &operator=(const ScriptLoadingScope &) = delete;

    // Puts the counters back to what this load found.
    void restore();

private:
    int32_t resourceCount;
    int32_t resourcesLoaded;
};
