// Shader: the shader program of an animation definition, built from the shader files it names
// and found again by program name, and bound with the definition's uniform values while the
// definition is drawn.

var Shader = {};

// The shader files each program was given, by program name: a program tried again (a
// definition retried in tool mode, the demo's script run again) is not given a file
// twice, which would make its link fail.
Shader.given = {};

// The linked program object, or undefined when a shader file is missing, does not compile, or
// the program does not link; the definition is then marked by its scene.
Shader.load = function(shader) {
    var existing = getShaderProgramFromMemory(shader.programName);
    if (existing.ptr !== void null) {
        return existing;
    }
    var program = shaderProgramLoad(shader.programName);
    if (program.ptr === void null) {
        return void null;
    }
    var given = Shader.given[shader.programName];
    if (given === void null) {
        given = Shader.given[shader.programName] = {};
    }
    var added = false;
    for (var i = 0; i < shader.name.length; i++) {
        var file = shaderLoad(shader.name[i], shader.name[i]);
        if (file.ok !== 1) {
            return void null;
        }
        if (given[shader.name[i]] !== true) {
            shaderProgramAddShaderByName(shader.programName, shader.name[i]);
            given[shader.name[i]] = true;
            added = true;
        }
    }
    // A program that had all its files and still did not link is linked again by its
    // shaders when one of them reloads: linking it here again (a definition retried
    // every frame in tool mode) would only log the same error on every try.
    if (added) {
        shaderProgramAttachAndLink(program.ptr);
    }
    var linked = getShaderProgramFromMemory(shader.programName);
    return linked.ptr !== void null ? linked : void null;
};

Shader.enableShader = function(animation) {
    var shader = animation.shader;
    if (shader === void null) {
        return;
    }
    shaderProgramUse(shader.ref.ptr);
    var variables = shader.variable;
    if (variables === void null) {
        return;
    }
    for (var i = 0; i < variables.length; i++) {
        var variable = variables[i];
        var location = getUniformLocation(variable.name);
        var setter = variable.type === "int" ? glUniformi : glUniformf;
        var values = Shader.evaluateValues(animation, variable.value);
        if (values.length === 1) {
            setter(location, values[0]);
        } else if (values.length === 2) {
            setter(location, values[0], values[1]);
        } else if (values.length === 3) {
            setter(location, values[0], values[1], values[2]);
        } else if (values.length === 4) {
            setter(location, values[0], values[1], values[2], values[3]);
        }
    }
};

// One code text gives the whole list; otherwise each element may be code.
Shader.evaluateValues = function(animation, value) {
    if (Utils.isString(value)) {
        var result = Utils.evaluateVariable(animation, value);
        return Utils.isArray(result) ? result : [];
    }
    if (!Utils.isArray(value)) {
        return [];
    }
    var values = [];
    for (var i = 0; i < value.length; i++) {
        values.push(Utils.evaluateVariable(animation, value[i]));
    }
    return values;
};

Shader.disableShader = function(animation) {
    disableShaderProgram(animation.shader.ref.ptr);
};

Shader.compileAndLinkShaders = function() {
};

Shader.increaseLoaderResourceCountWithShaders = function() {
};
