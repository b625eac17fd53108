// The start menu: the engine evaluates "var menu = new Menu();" when its menu window opens
// and "menu.render();" for every menu frame. The viewer picks a display mode, an audio
// device, fullscreen and mute; Start writes them into Settings and sends them to the engine,
// Exit only asks the engine to end.

var Menu = function() {
    this.input = new Input();
    this.mute = {"v": Settings.audio.mute};
    this.fullscreen = {"v": Settings.window.fullscreen};

    this.displayModes = Menu.asList(getDisplayModes());
    this.displayModeList = "";
    var selected = 0;
    var graphics = Settings.demo.graphics;
    for (var i = 0; i < this.displayModes.length; i++) {
        var mode = this.displayModes[i];
        this.displayModeList += mode.width + "x" + mode.height + "\0";
        if (mode.width == graphics.canvasWidth && mode.height == graphics.canvasHeight) {
            selected = i;
        }
    }
    this.displayModeList += "\0";
    this.displayModeSelect = {"v": selected};

    this.audioDevices = Menu.asList(getAudioDevices());
    this.audioDeviceList = "";
    for (var j = 0; j < this.audioDevices.length; j++) {
        this.audioDeviceList += this.audioDevices[j] + "\0";
    }
    this.audioDeviceList += "\0";
    this.audioDeviceSelect = {"v": 0};
};

// The engine gives arrays; anything else counts as an empty list.
Menu.asList = function(list) {
    return Array.isArray(list) ? list : [];
};

Menu.prototype.setQuit = function(quit) {
    menuSetQuit(quit);
};

Menu.prototype.getWidth = function() {
    return menuGetWidth();
};

Menu.prototype.getHeight = function() {
    return menuGetHeight();
};

Menu.prototype.render = function() {
    ImGui.SetNextWindowPos({"x": 0, "y": 0}, ImGui.Cond.Always);
    ImGui.SetNextWindowSize({"x": this.getWidth(), "y": this.getHeight()}, ImGui.Cond.Always);
    ImGui.PushStyleVar(ImGui.StyleVar.WindowRounding, 0);
    var flags = ImGui.WindowFlags;
    ImGui.Begin("menu", {"v": true},
        flags.NoSavedSettings | flags.NoTitleBar | flags.NoResize | flags.NoMove | flags.NoCollapse);
    // The frame is ended whatever happens inside it, so a failing choice cannot leave the
    // engine's GUI frame open.
    try {
        ImGui.SetWindowFontScale(3.0);
        ImGui.Combo("display mode", this.displayModeSelect, this.displayModeList);
        ImGui.Combo("audio device", this.audioDeviceSelect, this.audioDeviceList);
        ImGui.Checkbox("fullscreen", this.fullscreen);
        ImGui.SameLine();
        ImGui.Checkbox("mute", this.mute);

        if (ImGui.Button("Start") || ImGui.IsKeyPressed(ImGui.GetKeyIndex(ImGui.Key.Enter), true)) {
            this.start();
        }
        ImGui.SameLine();
        if (ImGui.Button("Exit") || ImGui.IsKeyPressed(ImGui.GetKeyIndex(ImGui.Key.Escape), true)) {
            this.input.setUserExit(true);
        }
    } finally {
        ImGui.End();
        ImGui.PopStyleVar();
        ImGui.Render();
    }
};

// Writes the choices into Settings, sends the settings to the engine and lets the demo start.
// Without a display mode or an audio device to choose from, the settings keep their own.
Menu.prototype.start = function() {
    var displayMode = this.displayModes[this.displayModeSelect.v];
    if (displayMode === void null) {
        displayMode = {"width": Settings.window.width, "height": Settings.window.height};
    }
    var device = this.audioDevices[this.audioDeviceSelect.v];
    if (device !== void null) {
        Settings.audio.device = device;
    }
    Settings.audio.mute = this.mute.v;
    Settings.window.fullscreen = this.fullscreen.v;

    loggerInfo("User menu options: " + JSON.stringify({
        "displayMode": displayMode,
        "mute": this.mute.v,
        "device": Settings.audio.device,
        "fullscreen": this.fullscreen.v
    }, null, 2));
    settingsLoadSettingsFromString(JSON.stringify(Settings, null, 2));
    settingsDemoLoadDemoSettingsFromString(JSON.stringify(Settings.demo, null, 2));
    settingsWindowSetWindowDimensions(displayMode.width, displayMode.height);

    this.setQuit(false);
    this.input.setUserExit(true);
};
