// Newer standard Array and String methods for the ES5.1 interpreter, loaded before every other
// library script. Each method is added only when the interpreter lacks it, follows the standard's
// definition and is defined non-enumerable so that for-in loops over arrays and texts stay clean.
(function() {
    "use strict";

    var MAX_LENGTH = 9007199254740991;
    var hasIterator = typeof Symbol === "function" && typeof Symbol.iterator === "symbol";

    // Missing means not an own method: Array.prototype.toLocaleString would otherwise be found
    // on Object.prototype.
    function define(target, name, method) {
        if (Object.prototype.hasOwnProperty.call(target, name) && typeof target[name] === "function") {
            return;
        }
        Object.defineProperty(target, name, {
            value: method,
            writable: true,
            enumerable: false,
            configurable: true
        });
    }

    function toIntegerOrInfinity(value) {
        var number = Number(value);
        if (number !== number) {
            return 0;
        }
        if (number === 0 || number === Infinity || number === -Infinity) {
            return number;
        }
        return number < 0 ? Math.ceil(number) : Math.floor(number);
    }

    function toLength(value) {
        var length = toIntegerOrInfinity(value);
        if (length <= 0) {
            return 0;
        }
        return Math.min(length, MAX_LENGTH);
    }

    // A relative index as the standard's slicing methods read it: negative counts from the end,
    // the result is clamped to 0..length.
    function toRelativeIndex(value, length) {
        var relative = toIntegerOrInfinity(value);
        if (relative < 0) {
            return Math.max(length + relative, 0);
        }
        return Math.min(relative, length);
    }

    function toObject(value, methodName) {
        if (value === null || value === undefined) {
            throw new TypeError(methodName + " called on null or undefined");
        }
        return Object(value);
    }

    function thisText(value, methodName) {
        if (value === null || value === undefined) {
            throw new TypeError(methodName + " called on null or undefined");
        }
        return String(value);
    }

    function requireCallable(callback, methodName) {
        if (typeof callback !== "function") {
            throw new TypeError(methodName + ": " + String(callback) + " is not a function");
        }
        return callback;
    }

    function isArrayValue(value) {
        return Object.prototype.toString.call(value) === "[object Array]";
    }

    function isRegExp(value) {
        return Object.prototype.toString.call(value) === "[object RegExp]";
    }

    function isConstructor(value) {
        // ES5 cannot ask whether a function has [[Construct]]; the built-in methods are the
        // usual non-constructors a caller passes as "this", so only functions are tried.
        return typeof value === "function";
    }

    function sameValueZero(a, b) {
        return a === b || (a !== a && b !== b);
    }

    // Creates the result array of Array.from and Array.of: an instance of the receiver when it
    // is a constructor (subclass support), a plain array otherwise.
    function createTarget(receiver, length) {
        if (isConstructor(receiver) && receiver !== Array) {
            return length === undefined ? new receiver() : new receiver(length);
        }
        return length === undefined ? [] : new Array(length);
    }

    function createDataProperty(target, index, value) {
        Object.defineProperty(target, String(index), {
            value: value,
            writable: true,
            enumerable: true,
            configurable: true
        });
    }

    // Texts are iterated by code point, as the standard string iterator does.
    function codePoints(text) {
        var result = [];
        var index = 0;
        while (index < text.length) {
            var first = text.charCodeAt(index);
            var size = 1;
            if (first >= 0xD800 && first <= 0xDBFF && index + 1 < text.length) {
                var second = text.charCodeAt(index + 1);
                if (second >= 0xDC00 && second <= 0xDFFF) {
                    size = 2;
                }
            }
            result.push(text.substr(index, size));
            index += size;
        }
        return result;
    }

    function iteratorValues(items) {
        var iterator = items[Symbol.iterator]();
        var values = [];
        for (;;) {
            var step = iterator.next();
            if (step.done) {
                return values;
            }
            values.push(step.value);
        }
    }

    define(Array, "isArray", function isArray(value) {
        return isArrayValue(value);
    });

    define(Array, "from", function from(items, mapFn, thisArg) {
        if (mapFn !== undefined) {
            requireCallable(mapFn, "Array.from");
        }
        var source = toObject(items, "Array.from");
        var values = null;
        if (typeof items === "string" || source instanceof String) {
            values = codePoints(String(items));
        } else if (hasIterator && source[Symbol.iterator] !== undefined && source[Symbol.iterator] !== null) {
            values = iteratorValues(source);
        }
        var length = values !== null ? values.length : toLength(source.length);
        var target = createTarget(this, values !== null ? undefined : length);
        for (var index = 0; index < length; index++) {
            var value = values !== null ? values[index] : source[index];
            createDataProperty(target, index, mapFn !== undefined ? mapFn.call(thisArg, value, index) : value);
        }
        target.length = length;
        return target;
    });

    define(Array, "of", function of() {
        var length = arguments.length;
        var target = createTarget(this, length);
        for (var index = 0; index < length; index++) {
            createDataProperty(target, index, arguments[index]);
        }
        target.length = length;
        return target;
    });

    var arrayMethods = {
        copyWithin: function copyWithin(target, start, end) {
            var object = toObject(this, "Array.prototype.copyWithin");
            var length = toLength(object.length);
            var to = toRelativeIndex(target, length);
            var from = toRelativeIndex(start, length);
            var stop = end === undefined ? length : toRelativeIndex(end, length);
            var count = Math.min(stop - from, length - to);
            var direction = 1;
            // Copy backwards when the ranges overlap with the target behind the source.
            if (from < to && to < from + count) {
                direction = -1;
                from += count - 1;
                to += count - 1;
            }
            while (count > 0) {
                if (from in object) {
                    object[to] = object[from];
                } else {
                    delete object[to];
                }
                from += direction;
                to += direction;
                count--;
            }
            return object;
        },

        every: function every(callback, thisArg) {
            var object = toObject(this, "Array.prototype.every");
            var length = toLength(object.length);
            requireCallable(callback, "Array.prototype.every");
            for (var index = 0; index < length; index++) {
                if (index in object && !callback.call(thisArg, object[index], index, object)) {
                    return false;
                }
            }
            return true;
        },

        fill: function fill(value, start, end) {
            var object = toObject(this, "Array.prototype.fill");
            var length = toLength(object.length);
            var index = toRelativeIndex(start, length);
            var stop = end === undefined ? length : toRelativeIndex(end, length);
            for (; index < stop; index++) {
                object[index] = value;
            }
            return object;
        },

        filter: function filter(callback, thisArg) {
            var object = toObject(this, "Array.prototype.filter");
            var length = toLength(object.length);
            requireCallable(callback, "Array.prototype.filter");
            var result = [];
            for (var index = 0; index < length; index++) {
                if (index in object) {
                    var value = object[index];
                    if (callback.call(thisArg, value, index, object)) {
                        createDataProperty(result, result.length, value);
                    }
                }
            }
            return result;
        },

        find: function find(predicate, thisArg) {
            var object = toObject(this, "Array.prototype.find");
            var length = toLength(object.length);
            requireCallable(predicate, "Array.prototype.find");
            for (var index = 0; index < length; index++) {
                var value = object[index];
                if (predicate.call(thisArg, value, index, object)) {
                    return value;
                }
            }
            return undefined;
        },

        findIndex: function findIndex(predicate, thisArg) {
            var object = toObject(this, "Array.prototype.findIndex");
            var length = toLength(object.length);
            requireCallable(predicate, "Array.prototype.findIndex");
            for (var index = 0; index < length; index++) {
                if (predicate.call(thisArg, object[index], index, object)) {
                    return index;
                }
            }
            return -1;
        },

        flat: function flat(depth) {
            var object = toObject(this, "Array.prototype.flat");
            var levels = depth === undefined ? 1 : toIntegerOrInfinity(depth);
            var result = [];
            flattenInto(result, object, toLength(object.length), levels, undefined, undefined);
            return result;
        },

        flatMap: function flatMap(callback, thisArg) {
            var object = toObject(this, "Array.prototype.flatMap");
            requireCallable(callback, "Array.prototype.flatMap");
            var result = [];
            flattenInto(result, object, toLength(object.length), 1, callback, thisArg);
            return result;
        },

        forEach: function forEach(callback, thisArg) {
            var object = toObject(this, "Array.prototype.forEach");
            var length = toLength(object.length);
            requireCallable(callback, "Array.prototype.forEach");
            for (var index = 0; index < length; index++) {
                if (index in object) {
                    callback.call(thisArg, object[index], index, object);
                }
            }
        },

        includes: function includes(searchElement, fromIndex) {
            var object = toObject(this, "Array.prototype.includes");
            var length = toLength(object.length);
            if (length === 0) {
                return false;
            }
            for (var index = toRelativeIndex(fromIndex, length); index < length; index++) {
                if (sameValueZero(object[index], searchElement)) {
                    return true;
                }
            }
            return false;
        },

        indexOf: function indexOf(searchElement, fromIndex) {
            var object = toObject(this, "Array.prototype.indexOf");
            var length = toLength(object.length);
            if (length === 0) {
                return -1;
            }
            for (var index = toRelativeIndex(fromIndex, length); index < length; index++) {
                if (index in object && object[index] === searchElement) {
                    return index;
                }
            }
            return -1;
        },

        lastIndexOf: function lastIndexOf(searchElement, fromIndex) {
            var object = toObject(this, "Array.prototype.lastIndexOf");
            var length = toLength(object.length);
            if (length === 0) {
                return -1;
            }
            var start = arguments.length > 1 ? toIntegerOrInfinity(fromIndex) : length - 1;
            var index = start >= 0 ? Math.min(start, length - 1) : length + start;
            for (; index >= 0; index--) {
                if (index in object && object[index] === searchElement) {
                    return index;
                }
            }
            return -1;
        },

        map: function map(callback, thisArg) {
            var object = toObject(this, "Array.prototype.map");
            var length = toLength(object.length);
            requireCallable(callback, "Array.prototype.map");
            var result = new Array(length);
            for (var index = 0; index < length; index++) {
                if (index in object) {
                    createDataProperty(result, index, callback.call(thisArg, object[index], index, object));
                }
            }
            return result;
        },

        reduce: function reduce(callback, initialValue) {
            var object = toObject(this, "Array.prototype.reduce");
            var length = toLength(object.length);
            requireCallable(callback, "Array.prototype.reduce");
            var index = 0;
            var accumulator;
            if (arguments.length > 1) {
                accumulator = initialValue;
            } else {
                while (index < length && !(index in object)) {
                    index++;
                }
                if (index >= length) {
                    throw new TypeError("Array.prototype.reduce of empty array with no initial value");
                }
                accumulator = object[index++];
            }
            for (; index < length; index++) {
                if (index in object) {
                    accumulator = callback(accumulator, object[index], index, object);
                }
            }
            return accumulator;
        },

        reduceRight: function reduceRight(callback, initialValue) {
            var object = toObject(this, "Array.prototype.reduceRight");
            var length = toLength(object.length);
            requireCallable(callback, "Array.prototype.reduceRight");
            var index = length - 1;
            var accumulator;
            if (arguments.length > 1) {
                accumulator = initialValue;
            } else {
                while (index >= 0 && !(index in object)) {
                    index--;
                }
                if (index < 0) {
                    throw new TypeError("Array.prototype.reduceRight of empty array with no initial value");
                }
                accumulator = object[index--];
            }
            for (; index >= 0; index--) {
                if (index in object) {
                    accumulator = callback(accumulator, object[index], index, object);
                }
            }
            return accumulator;
        },

        some: function some(callback, thisArg) {
            var object = toObject(this, "Array.prototype.some");
            var length = toLength(object.length);
            requireCallable(callback, "Array.prototype.some");
            for (var index = 0; index < length; index++) {
                if (index in object && callback.call(thisArg, object[index], index, object)) {
                    return true;
                }
            }
            return false;
        },

        toLocaleString: function toLocaleString() {
            var object = toObject(this, "Array.prototype.toLocaleString");
            var length = toLength(object.length);
            var parts = [];
            for (var index = 0; index < length; index++) {
                var value = object[index];
                parts.push(value === null || value === undefined ? "" : String(Object(value).toLocaleString()));
            }
            return parts.join(",");
        }
    };

    function flattenInto(target, source, length, depth, mapper, thisArg) {
        for (var index = 0; index < length; index++) {
            if (!(index in source)) {
                continue;
            }
            var element = source[index];
            if (mapper !== undefined) {
                element = mapper.call(thisArg, element, index, source);
            }
            if (depth > 0 && isArrayValue(element)) {
                flattenInto(target, element, toLength(element.length), depth - 1, undefined, undefined);
            } else {
                if (target.length >= MAX_LENGTH) {
                    throw new TypeError("Array.prototype.flat: result too long");
                }
                createDataProperty(target, target.length, element);
            }
        }
    }

    for (var arrayName in arrayMethods) {
        if (Object.prototype.hasOwnProperty.call(arrayMethods, arrayName)) {
            define(Array.prototype, arrayName, arrayMethods[arrayName]);
        }
    }

    define(String, "fromCodePoint", function fromCodePoint() {
        var units = [];
        for (var index = 0; index < arguments.length; index++) {
            var codePoint = Number(arguments[index]);
            if (toIntegerOrInfinity(codePoint) !== codePoint || codePoint < 0 || codePoint > 0x10FFFF) {
                throw new RangeError("Invalid code point " + String(arguments[index]));
            }
            if (codePoint <= 0xFFFF) {
                units.push(codePoint);
            } else {
                codePoint -= 0x10000;
                units.push(0xD800 + (codePoint >> 10), 0xDC00 + (codePoint & 0x3FF));
            }
        }
        // Built in chunks: apply() with very long argument lists overflows the value stack.
        var text = "";
        for (var chunk = 0; chunk < units.length; chunk += 4096) {
            text += String.fromCharCode.apply(null, units.slice(chunk, chunk + 4096));
        }
        return text;
    });

    function padText(text, maxLength, fillString, atStart) {
        var targetLength = toLength(maxLength);
        if (targetLength <= text.length) {
            return text;
        }
        var filler = fillString === undefined ? " " : String(fillString);
        if (filler === "") {
            return text;
        }
        var fillLength = targetLength - text.length;
        var padding = "";
        while (padding.length < fillLength) {
            padding += filler;
        }
        padding = padding.slice(0, fillLength);
        return atStart ? padding + text : text + padding;
    }

    // The standard's whitespace and line terminators, the set trim removes.
    var whitespace = "\u0009\u000A\u000B\u000C\u000D\u0020\u00A0\u1680\u2000\u2001\u2002\u2003" +
        "\u2004\u2005\u2006\u2007\u2008\u2009\u200A\u2028\u2029\u202F\u205F\u3000\uFEFF";

    var stringMethods = {
        codePointAt: function codePointAt(position) {
            var text = thisText(this, "String.prototype.codePointAt");
            var index = toIntegerOrInfinity(position);
            if (index < 0 || index >= text.length) {
                return undefined;
            }
            var first = text.charCodeAt(index);
            if (first < 0xD800 || first > 0xDBFF || index + 1 === text.length) {
                return first;
            }
            var second = text.charCodeAt(index + 1);
            if (second < 0xDC00 || second > 0xDFFF) {
                return first;
            }
            return (first - 0xD800) * 0x400 + (second - 0xDC00) + 0x10000;
        },

        endsWith: function endsWith(searchString, endPosition) {
            var text = thisText(this, "String.prototype.endsWith");
            if (isRegExp(searchString)) {
                throw new TypeError("First argument to String.prototype.endsWith must not be a regular expression");
            }
            var search = String(searchString);
            var end = endPosition === undefined ? text.length : Math.min(Math.max(toIntegerOrInfinity(endPosition), 0), text.length);
            var start = end - search.length;
            return start >= 0 && text.slice(start, end) === search;
        },

        includes: function includes(searchString, position) {
            var text = thisText(this, "String.prototype.includes");
            if (isRegExp(searchString)) {
                throw new TypeError("First argument to String.prototype.includes must not be a regular expression");
            }
            return text.indexOf(String(searchString), position) !== -1;
        },

        padEnd: function padEnd(maxLength, fillString) {
            return padText(thisText(this, "String.prototype.padEnd"), maxLength, fillString, false);
        },

        padStart: function padStart(maxLength, fillString) {
            return padText(thisText(this, "String.prototype.padStart"), maxLength, fillString, true);
        },

        repeat: function repeat(count) {
            var text = thisText(this, "String.prototype.repeat");
            var times = toIntegerOrInfinity(count);
            if (times < 0 || times === Infinity) {
                throw new RangeError("Invalid count value: " + String(count));
            }
            // Doubling keeps long repeats to a logarithmic number of concatenations.
            var result = "";
            var block = text;
            while (times > 0) {
                if (times % 2 === 1) {
                    result += block;
                }
                times = Math.floor(times / 2);
                if (times > 0) {
                    block += block;
                }
            }
            return result;
        },

        startsWith: function startsWith(searchString, position) {
            var text = thisText(this, "String.prototype.startsWith");
            if (isRegExp(searchString)) {
                throw new TypeError("First argument to String.prototype.startsWith must not be a regular expression");
            }
            var search = String(searchString);
            var start = Math.min(Math.max(toIntegerOrInfinity(position), 0), text.length);
            return text.slice(start, start + search.length) === search;
        },

        trim: function trim() {
            var text = thisText(this, "String.prototype.trim");
            var first = 0;
            var last = text.length;
            while (first < last && whitespace.indexOf(text.charAt(first)) !== -1) {
                first++;
            }
            while (last > first && whitespace.indexOf(text.charAt(last - 1)) !== -1) {
                last--;
            }
            return text.slice(first, last);
        }
    };

    for (var stringName in stringMethods) {
        if (Object.prototype.hasOwnProperty.call(stringMethods, stringName)) {
            define(String.prototype, stringName, stringMethods[stringName]);
        }
    }
})();
