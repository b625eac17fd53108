// The demo contract in a real heap: the three calls the engine makes around "Demo.js"
// (Effect.init, run and deinit) for demos that leave everything to the library, define only
// init, or draw by themselves; and the timeline walk of Loader and Player that those calls
// reach. Scenes are script-side stand-ins that record what the library asks of them.
#include "script/ScriptLibraryTestSupport.h"

namespace {

class EffectTest : public ScriptLibraryTest {
protected:
    void SetUp() override {
        ScriptLibraryTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadCore());
        // A scene records its preparation and release; the player's per-scene drawing records
        // the scene and its scene time.
        run("function FakeScene(name) { this.name = name; }"
            "FakeScene.prototype.processAnimation = function() { calls.push('process ' + this.name); };"
            "FakeScene.prototype.deinitAnimation = function() { calls.push('deinit ' + this.name); };"
            "Player.prototype.drawSceneAnimation = function(scene, time) {"
            "    calls.push('draw ' + scene.name + ' ' + time);"
            "};");
    }

    // What the engine evaluates around the demo's own text.
    void loadDemo(const std::string &demoText) {
        run("var Demo = function() {};");
        run(demoText);
        run("Effect.init('Demo');");
    }
};

TEST_F(EffectTest, EmptyDemoGetsLoaderAndPlayerAndDrawsNothing) {
    loadDemo("");
    EXPECT_EQ(valueOf("var demo = Effect.effects['Demo'];"
                      "[demo instanceof Demo, demo.loader instanceof Loader, demo.player instanceof Player].join()"),
              "true,true,true");
    EXPECT_EQ(valueOf("JSON.stringify(demo.loader)"),
              R"({"resourceCount":0,"resourceUniqueList":{},"scenes":{},"timeline":{}})");
    EXPECT_EQ(takeCalls(), R"(["TRACE No timeline defined, adding default timeline"])");

    run("sceneTime = 3; Effect.run('Demo'); Effect.run('Demo');");
    EXPECT_EQ(takeCalls(), R"(["processFutures[]","processFutures[]"])");

    run("Effect.deinit('Demo'); Demo = null;");
    EXPECT_EQ(takeCalls(), "[]");
    EXPECT_EQ(valueOf("'Demo' in Effect.effects"), "false");
}

TEST_F(EffectTest, DemoWithOnlyInitIsProcessedAndDrawnByTheLibrary) {
    loadDemo("Demo.prototype.init = function() {"
             "    calls.push('init ' + (this.loader instanceof Loader));"
             "    this.loader.scenes['intro'] = new FakeScene('intro');"
             "    this.loader.scenes['main'] = new FakeScene('main');"
             "};");
    EXPECT_EQ(takeCalls(), R"(["init true","TRACE No timeline defined, adding default timeline",)"
                           R"("DEBUG Processing animations for scene 'intro'","process intro",)"
                           R"("DEBUG Processing animations for scene 'main'","process main"])");
    EXPECT_EQ(valueOf("JSON.stringify(Effect.effects['Demo'].loader.timeline)"),
              R"({"000001":[{"scene":"intro","layer":"000001","start":0},)"
              R"({"scene":"main","layer":"000001","start":0}]})");

    run("sceneTime = 2.5; Effect.run('Demo');");
    EXPECT_EQ(takeCalls(), R"(["processFutures[]","draw intro 2.5","draw main 2.5"])");

    run("Effect.deinit('Demo');");
    EXPECT_EQ(takeCalls(), R"(["deinit intro","deinit main"])");
    EXPECT_EQ(valueOf("Effect.effects['Demo']"), "undefined");
}

TEST_F(EffectTest, DemoMethodsReplaceTheLibraryDefaults) {
    // run draws by itself (no player, so no request delivery); postInit leaves processing to
    // the demo; deinit replaces the loader's release.
    loadDemo("Demo.prototype.init = function() { this.loader.scenes['s'] = new FakeScene('s'); calls.push('init'); };"
             "Demo.prototype.postInit = function() { calls.push('postInit'); };"
             "Demo.prototype.run = function() { calls.push('run ' + getSceneTimeFromStart()); };"
             "Demo.prototype.deinit = function() { calls.push('deinit'); };");
    run("sceneTime = 1; Effect.run('Demo'); Effect.deinit('Demo');");
    EXPECT_EQ(takeCalls(), R"(["init","postInit","run 1","deinit"])");
    EXPECT_EQ(valueOf("'Demo' in Effect.effects"), "false");
}

TEST_F(EffectTest, ConstructorChoicesAndFailures) {
    // A loader or player set by the constructor stays; null counts as given.
    run("var Custom = function() { this.loader = {processAnimation: function() { calls.push('own loader'); }};"
        "                           this.player = null; };"
        "Effect.init('Custom');");
    EXPECT_EQ(takeCalls(), R"(["own loader"])");
    EXPECT_EQ(valueOf("Effect.effects['Custom'].player"), "null");

    // The name is any constructor expression of the global scope; Effect's own locals never
    // shadow it.
    run("var Demos = {Second: function() { this.kind = 'second'; }};"
        "var effect = function() { this.kind = 'named effect'; };"
        "Effect.init('Demos.Second'); Effect.init('effect');");
    EXPECT_EQ(valueOf("Effect.effects['Demos.Second'].kind + ', ' + Effect.effects['effect'].kind"),
              "second, named effect");

    // A second init of a name replaces the registered instance.
    run("var first = Effect.effects['effect']; Effect.init('effect');");
    EXPECT_EQ(valueOf("Effect.effects['effect'] !== first"), "true");

    // A throwing init leaves the effect registered but unprocessed.
    run("var Broken = function() {};"
        "Broken.prototype.init = function() { throw new Error('broken init'); };"
        "Broken.prototype.postInit = function() { calls.push('postInit'); };"
        "calls = [];");
    EXPECT_EQ(valueOf("try { Effect.init('Broken'); } catch (e) { String(e); }"), "Error: broken init");
    EXPECT_EQ(valueOf("Effect.effects['Broken'] instanceof Broken"), "true");
    EXPECT_EQ(takeCalls(), "[]");

    // Running or releasing a name never initialised is a script type error.
    EXPECT_EQ(valueOf("try { Effect.run('Never'); } catch (e) { e.name; }"), "TypeError");
    EXPECT_EQ(valueOf("try { Effect.deinit('Never'); } catch (e) { e.name; }"), "TypeError");
}

struct LayerCase {
    const char *layer;
    const char *text;
    const char *warning;
};

TEST_F(EffectTest, LayerTextsSortNumericallyAndClamp) {
    const LayerCase cases[] = {
        {"21", "000021", ""},
        {"0", "000000", ""},
        {"99999", "099999", ""},
        {"100000", "099999", "WARNING Invalid layer '100000'. Clamped to '99999'"},
        {"-3", "000000", "WARNING Invalid layer '-3'. Clamped to '0'"},
        {"'a'", "a", ""},
        {"null", "undefined", "WARNING Invalid layer 'null'"},
        {"NaN", "undefined", "WARNING Invalid layer 'NaN'"},
    };
    for (const LayerCase &c : cases) {
        EXPECT_EQ(valueOf(std::string("calls = []; String(new Loader().getLayerString(") + c.layer + "))"), c.text)
            << c.layer;
        EXPECT_EQ(valueOf("calls.join('|')"), c.warning) << c.layer;
    }

    run("var loader = new Loader();"
        "loader.addSceneToTimeline([{scene: 'c', layer: 100}, {scene: 'text', layer: 'a'}, {scene: 'a'}]);"
        "loader.addSceneToTimeline({scene: 'b', layer: 7, start: 4});");
    EXPECT_EQ(valueOf("Object.keys(loader.timeline).join()"), "000001,000007,000100,a");
    EXPECT_EQ(valueOf("JSON.stringify(loader.timeline['000007'])"), R"([{"scene":"b","layer":"000007","start":4}])");
}

TEST_F(EffectTest, TimelineEntriesDrawTheirSceneInLayerOrder) {
    // Entries added in layers 3, 1, 2; one limited to 10..15, one whose time is code.
    run("var loader = new Loader();"
        "['late', 'first', 'second', 'mapped'].forEach(function(name) { loader.scenes[name] = new FakeScene(name); });"
        "loader.addSceneToTimeline([{scene: 'late', layer: 3, start: 10, duration: 5},"
        "                           {scene: 'first', layer: 1},"
        "                           {scene: '{ return \"second\"; }', layer: 2, start: '{ return 1; }'},"
        "                           {scene: 'mapped', layer: 2, start: 10,"
        "                            time: '{ return getSceneTimeFromStart() * 2; }'}]);"
        "var player = new Player();"
        "function frameAt(time) {"
        "    sceneTime = time; calls = []; player.drawAnimation(loader); return calls.join('|');"
        "}");
    struct Frame {
        const char *expression;
        const char *expected;
    };
    const Frame frames[] = {
        {"frameAt(0.5)", "processFutures[]|draw first 0.5"},
        {"frameAt(9.75)", "processFutures[]|draw first 9.75|draw second 8.75"},
        {"frameAt(10)", "processFutures[]|draw first 10|draw second 9|draw mapped 10|draw late 0"},
        {"frameAt(14.5)", "processFutures[]|draw first 14.5|draw second 13.5|draw mapped 19|draw late 4.5"},
        {"frameAt(15)", "processFutures[]|draw first 15|draw second 14|draw mapped 20"},
    };
    for (const Frame &frame : frames) {
        EXPECT_EQ(valueOf(frame.expression), frame.expected) << frame.expression;
    }
}

} // namespace
