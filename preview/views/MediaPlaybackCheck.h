// Why the media player could not play a file, asked of the machine's own media
// framework, which the player plays through: a file whose format the framework
// calls damaged, or the parts this machine lacks to play it (the decoders for its
// format, a sound output device).
#pragma once

#include "Framework.h"

#include <windows.h>

struct PlaybackCheck
{
    // The framework refused the file's bytes.
    bool damaged = false;
    // What is missing, in words for the user; empty when the file is damaged.
    CString missing;
};

PlaybackCheck CheckPlayback(const CString& path);

// The player's and the framework's answers that blame the file's bytes.
bool IsDamagedMediaError(HRESULT code);
