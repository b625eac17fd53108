// The demo's music: the song named in "script.json" is decoded while the demo loads and
// starts playing with the demo's first frame on the screen; the demo clock follows it.
#pragma once

class Audio;
class Timer;

// Decodes the song before the first frame, so that starting it costs no decoding, and
// gives a demo without a length the song's length. Nothing without a song; a missing or
// undecodable song is FATAL in the audio output.
void loadDemoMusic(Audio &audio);
// Plays the loaded song from its start and restarts the clock with it, attached to it;
// true when it plays (the clock is left alone otherwise).
bool startDemoMusic(Audio &audio, Timer &timer);
