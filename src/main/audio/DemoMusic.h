// The demo's music: the song named in "script.json" is decoded while the demo loads and
// starts playing with the demo's first frame on the screen; the demo clock follows it.
// A demo as long as its music ends with the music's last sample.
#pragma once

class Audio;
class Timer;

// Decodes the song before the first frame, so that starting it costs no decoding, and
// gives a demo without a length the song's length. Nothing without a song. A song that
// is missing or does not decode is FATAL, and the message says which of the two and
// names the setting.
void loadDemoMusic(Audio &audio);
// Plays the loaded song from its start and restarts the clock with it, attached to it;
// true when it plays (the clock is left alone otherwise).
bool startDemoMusic(Audio &audio, Timer &timer);

// True while the demo, whose clock has reached `demoLength`, should still run because
// its music has that same length and its last samples are not yet with the device
// (they are a buffer or so behind the clock, or seconds behind on a loaded machine
// whose sound output cannot keep up with the clock). Bounded: music that has not moved
// on for a while (a device that stopped taking samples) does not hold the demo.
bool isDemoMusicStillPlaying(Audio &audio, double demoLength);
