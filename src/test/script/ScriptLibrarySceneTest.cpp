// Scenes, the loader and their definitions in the real player's heap: how definitions
// chain their times, how layers order scenes and definitions, how a bad definition is
// marked while the rest of its scene still draws, and how a list of shaders becomes a
// chain of framebuffer passes.
#include "script/ScriptLibraryPlayerSupport.h"

#include "graphics/Fbo.h"
#include "io/MemoryManager.h"

namespace {

class ScriptLibrarySceneTest : public ScriptLibraryPlayerTest {
protected:
    // Adds the definitions to a fresh loader's default scene, prepares them and returns
    // "start-end" of each in drawing order.
    static std::string processedTimes(const std::string &definitions) {
        return js("var loader = new Loader(); loader.addAnimation(" + definitions +
                  "); loader.processAnimation();"
                  "var times = []; var layers = loader.scenes['Default'].animationLayers;"
                  "for (var layer in layers) {"
                  "    layers[layer].forEach(function(d) { times.push(d.start + '-' + d.end); });"
                  "}"
                  "times.join(' ')");
    }
};

TEST_F(ScriptLibrarySceneTest, DefinitionsChainTheirTimes) {
    startPlayer();
    const struct {
        const char *definitions;
        const char *times;
    } cases[] = {
        // Without times every definition starts at 0 and never ends.
        {"[{}, {}]", "0-undefined 0-undefined"},
        // One without times starts where the one before ended and lasts as long.
        {"[{'end': 5}, {}]", "0-5 5-10"},
        {"[{'start': 2, 'end': 5}, {}]", "2-5 5-8"},
        {"[{'start': 1, 'duration': 4}, {'duration': 1}, {}]", "1-5 5-6 6-7"},
        // Layers are prepared in their order, whatever the order they were added in.
        {"[{'layer': 2}, {'layer': 1, 'end': 3}]", "0-3 3-6"},
        // A time given as text is not converted: the definition takes the defaults.
        {"[{'start': '1:30'}]", "0-undefined"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(processedTimes(c.definitions), c.times) << c.definitions;
    }

    // Keyframes chain from the definition's start and take the values left out from
    // the keyframe before them.
    EXPECT_EQ(js("var loader = new Loader();"
                 "var d = {'start': 3, 'image': '_embedded/defaultWhite.png', 'position': [{'x': 1}, {'y': 2}]};"
                 "loader.addAnimation(d); loader.processAnimation();"
                 "[d.error, JSON.stringify(d.position), JSON.stringify(d.scale), d.perspective, d.align].join(' ')"),
              " [{\"x\":1,\"start\":3,\"duration\":0,\"end\":3,\"y\":0,\"z\":0},"
              "{\"y\":2,\"start\":3,\"duration\":0,\"end\":3,\"x\":1,\"z\":0}] "
              "[{\"start\":3,\"duration\":0,\"end\":3,\"x\":1,\"y\":1,\"z\":1}] 2d ");
}

TEST_F(ScriptLibrarySceneTest, LayersOrderScenesAndDefinitions) {
    startPlayer();
    const struct {
        const char *layer;
        const char *text;
        const char *warning;
    } layers[] = {
        {"7", "000007", nullptr},
        {"100", "000100", nullptr},
        {"0", "000000", nullptr},
        {"100000", "099999", "Invalid layer '100000'. Clamped to '99999'"},
        {"-3", "000000", "Invalid layer '-3'. Clamped to '0'"},
        {"'a'", "a", nullptr},
        {"null", "undefined", "Invalid layer 'null'"},
    };
    for (const auto &l : layers) {
        std::string text;
        std::string log = captureStandardOutput(
            [&] { text = js(std::string("String(new Loader().getLayerString(") + l.layer + "))"); });
        EXPECT_EQ(text, l.text) << l.layer;
        if (l.warning) {
            EXPECT_NE(log.find(l.warning), std::string::npos) << l.layer << "\n" << log;
        }
    }

    // Timeline entries added in layers 3, 1 and 2 draw in layers 1, 2, 3; a text layer
    // after every numeric one. Within a scene, layer 2 added first still draws second.
    js("var drawn = [];"
       "var loader = new Loader();"
       "['c', 'a', 'b', 'z'].forEach(function(name) {"
       "    loader.setScene(name, {'useFbo': false});"
       "    loader.addAnimation([{'layer': 2, 'runFunction': '{ drawn.push(\"' + name + '2\"); }'},"
       "                         {'layer': 1, 'runFunction': '{ drawn.push(\"' + name + '1\"); }'}]);"
       "});"
       "loader.addSceneToTimeline([{'scene': 'c', 'layer': 3}, {'scene': 'z', 'layer': 'top'},"
       "                           {'scene': 'a', 'layer': 1}, {'scene': 'b', 'layer': 2}]);"
       "loader.processAnimation();"
       "new Player().drawAnimation(loader);");
    EXPECT_EQ(js("drawn.join(' ')"), "a1 a2 b1 b2 c1 c2 z1 z2");

    // A scene of its own draws into its framebuffer, bound below its layers and
    // unbound above them; without a scene, definitions go to "Default" without one.
    EXPECT_EQ(js("var loader = new Loader(); loader.setScene('intro');"
                 "JSON.stringify(loader.scenes['intro'].animationLayers)"),
              R"({"000000":[{"start":0,"duration":9999,"layer":"000000","fbo":{"name":"introSceneFbo","action":"begin"}}],)"
              R"("099999":[{"start":0,"duration":9999,"layer":"099999","fbo":{"name":"introSceneFbo","action":"unbind"}}]})");
    EXPECT_EQ(js("var loader = new Loader(); loader.addAnimation({});"
                 "Object.keys(loader.scenes).join() + ' ' + JSON.stringify(loader.scenes['Default'].animationLayers)"),
              R"(Default {"000001":[{"layer":"000001"}]})");
}

TEST_F(ScriptLibrarySceneTest, ABadDefinitionIsMarkedAndTheRestOfItsSceneDraws) {
    startPlayer();
    writeProjectFile("broken.fs", "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(oops); }\n");
    const std::string white = "'_embedded/defaultWhite.png'";
    const struct {
        std::string definition;
        const char *error;
    } cases[] = {
        {"{'image': 'missing.png'}", "Could not load missing.png"},
        {"{'image': " + white + ", 'positon': [{'x': 1}]}", "Unknown key 'positon'"},
        {"{'image': " + white + ", 'position': [{'x': 0, 'start': 2, 'duration': 1}, {'x': 1, 'start': 1}]}",
         "Keyframes of 'position' are out of time order"},
        {"{'image': " + white + ", 'angle': [{'degreesZ': 90, 'pivot': 1}]}",
         "angle.pivot is deprecated. move pivot under animation."},
        {"{'shader': {'name': 'broken.fs'}}", "Could not load shader program broken.fs"},
        {"{'shader': {'name': 'absent.fs'}}", "Could not load shader program absent.fs"},
        {"{'runFunction': '{ throw new Error(\"broken init\"); }', 'initFunction': '{ undefinedName(); }'}",
         "ReferenceError"},
    };
    for (const auto &c : cases) {
        std::string log = captureStandardOutput([&] {
            js("var ran = [];"
               "var loader = new Loader(); loader.setScene('s', {'useFbo': false});"
               "var bad = " + c.definition + ";"
               "var good = [{'runFunction': '{ ran.push(\"before\"); }'}, bad,"
               "            {'text': {'string': 'fine'}, 'position': [{'x': 10, 'y': 10}],"
               "             'runFunction': '{ ran.push(\"after\"); }'}];"
               "loader.addAnimation(good); loader.processAnimation();"
               "bad.runFunction = '{ ran.push(\"bad\"); }';"
               "new Player().drawSceneAnimation(loader.scenes['s'], 0.5);");
        });
        EXPECT_NE(js("String(bad.error)").find(c.error), std::string::npos) << c.definition;
        EXPECT_EQ(js("String(good[0].error) + ' ' + String(good[2].error)"), "undefined undefined") << c.definition;
        EXPECT_EQ(js("ran.join(' ')"), "before after") << c.definition;
        EXPECT_NE(log.find(std::string("ERROR: ") + c.error), std::string::npos) << c.definition << "\n" << log;
        EXPECT_NE(log.find("ERROR JSON: {"), std::string::npos) << c.definition;
    }

    // A list of shaders without a framebuffer to pass through is refused and dropped.
    std::string log = captureStandardOutput([] {
        js("var loader = new Loader(); loader.addAnimation({'shader': [{'name': 'a.fs'}, {'name': 'b.fs'}]});");
    });
    EXPECT_NE(log.find("PARSE ERROR: passToFbo must be declared when declaring animation shaders as an Array."),
              std::string::npos)
        << log;
    EXPECT_EQ(js("JSON.stringify(loader.scenes['Default'].animationLayers)"), R"({"000001":[]})");
}

TEST_F(ScriptLibrarySceneTest, ThreeShaderPassesDrawThroughTheirOwnFramebuffers) {
    startPlayer();
    for (const char *name : {"a.fs", "b.fs", "c.fs"}) {
        writeProjectFile(name, "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n");
    }
    js("var loader = new Loader(); loader.setScene('s', {'useFbo': false});"
       "loader.addAnimation({'image': 'source.color.fbo', 'passToFbo': {'name': 'P'},"
       "                     'shader': [{'name': 'a.fs'}, {'name': 'b.fs'}, {'name': 'c.fs'}]});");
    // Each pass reads the framebuffer the pass before it drew into.
    EXPECT_EQ(js("loader.scenes['s'].animationLayers['000001'].map(function(d) {"
                 "    return d.fbo ? d.fbo.action + ' ' + d.fbo.name"
                 "                 : d.shader.programName + ' ' + d.image + ' > ' + d.passToFbo.name;"
                 "}).join(', ')"),
              "begin P_pass_0, a.fs source.color.fbo > P_pass_0, unbind P_pass_0, "
              "begin P_pass_1, b.fs P_pass_0.color.fbo > P_pass_1, unbind P_pass_1, "
              "begin P, c.fs P_pass_1.color.fbo > P, unbind P");

    SKIP_WITHOUT_FUNCTION("fboInit");
    js("loader.processAnimation();");
    EXPECT_EQ(js("var errors = [];"
                 "loader.scenes['s'].animationLayers['000001'].forEach(function(d) {"
                 "    if (d.error !== undefined) { errors.push(d.error); }"
                 "});"
                 "errors.join()"),
              "");
    // Looked at without the manager's look-up, which would create what it does not find.
    const auto &framebuffers = MemoryManager<Fbo>::getInstance().getResources();
    for (const char *name : {"P_pass_0", "P_pass_1", "P"}) {
        bool found = false;
        for (const auto &entry : framebuffers) {
            found = found || (entry.first == name && entry.second);
        }
        EXPECT_TRUE(found) << name;
    }
}

}  // namespace
