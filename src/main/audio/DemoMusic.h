// The demo's music at the player's first frame: the song named in "script.json" is
// loaded and played, and the demo clock follows it.
#pragma once

class Audio;
class Timer;

// Nothing without a song. A missing or undecodable song is FATAL in the audio output.
void startDemoMusic(Audio &audio, Timer &timer);
