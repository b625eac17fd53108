// XMLHttpRequest for demo scripts: a browser-like request object over the engine's asynchronous
// curlAsyncSend. The engine's processFutures (run once per drawn frame by the animation player)
// writes responseText and status back and calls _callFinalEvents.
var XMLHttpRequest = function() {
    this.type = "POST";
    this.url = "";
    this.headers = {};
    this.onload = void null;
    this.onreadystatechange = void null;
    this.onerror = void null;
    this.responseText = null;
    this.status = 0;
    this.readyState = 0;
};

XMLHttpRequest.prototype.open = function(type, url) {
    this.type = type;
    this.url = url;
};

XMLHttpRequest.prototype.setRequestHeader = function(key, value) {
    this.headers[key] = value;
};

XMLHttpRequest.prototype.send = function(data) {
    this.responseText = null;
    this.status = 0;
    this.readyState = 0;
    curlAsyncSend(this, this.type, this.url, this.headers, data);
};

XMLHttpRequest.prototype._callFinalEvents = function() {
    this.readyState = 4;
    this._callEvent("onreadystatechange");
    if (this.status >= 200 && this.status < 400) {
        this._callEvent("onload");
    } else if (this.status >= 400) {
        this._callEvent("onerror");
    }
    // A status below 200 (0 when the transfer failed before any response) gets no outcome event.
};

XMLHttpRequest.prototype._callEvent = function(event) {
    if (!(event in this) || this[event] === void null) {
        return;
    }
    var handler = this[event];
    if (typeof handler === "function") {
        // A plain call, as browsers' handlers reach the request through their own closure.
        handler();
    } else {
        loggerWarning("Event defined but not callable! event:" + JSON.stringify(event) +
            ", this:" + JSON.stringify(this, null, 2));
    }
};
