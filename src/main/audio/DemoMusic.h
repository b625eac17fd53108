// The demo's music at the player's first frame: the song named in "script.json" is
// loaded and played, and the demo clock follows it. A demo as long as its music ends
// with the music's last sample.
#pragma once

class Audio;
class Timer;

// Nothing without a song. A song that is missing or does not decode is FATAL, and the
// message says which of the two and names the setting.
void startDemoMusic(Audio &audio, Timer &timer);

// True while the demo, whose clock has reached `demoLength`, should still run because
// its music has that same length and its last samples are not yet with the device
// (they are a buffer or so behind the clock). Bounded: a music more than a second
// behind does not hold the demo.
bool isDemoMusicStillPlaying(Audio &audio, double demoLength);
