// One sound player for the whole process, for the media-control sound commands of macro programs.
// Opening a sound releases the one before; the application delegate is told when playing ends.
// Times are in milliseconds. UI thread only.
#pragma once
#include <cstdint>

// Codes of mac_sound_control and mac_sound_status (packed identifiers).
enum : uint32_t {
    SOUND_PLAY = 762109,        // control; status: playing
    SOUND_PAUSE = 26948417,     // control; status: paused
    SOUND_STOP = 912940,        // control (the position stays); status: stopped
    SOUND_SEEK = 893135,        // control: to the value in ms; status: the position
    SOUND_VOLUME = 1356037673,  // control: the value in hundredths, 100 full
    SOUND_STATE = 626117,       // status: SOUND_PLAY, SOUND_PAUSE or SOUND_STOP
    SOUND_DURATION = 734655176, // status: the duration
};

// Releases the current player and opens the file (a path text or string); 1, or 0 when it cannot
// be played (then no player is left).
int mac_sound_open(const void* path);
// 1 for the codes above, 0 for any other and when there is no player.
int mac_sound_control(uint32_t code, int64_t value);
// State, position and duration (whole seconds, halves away from zero, times 1000); 0 for any
// other code and when there is no player.
int64_t mac_sound_status(uint32_t code);
// Who hears that playing ended (ok: to its end), through the application delegate: set once at
// start-up; unset, the end goes unheard.
void mac_sound_set_listener(void (*fn)(bool ok));
void mac_sound_tell_finished(bool ok);
