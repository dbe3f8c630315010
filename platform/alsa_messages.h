// ALSA's library writes its own error lines to stderr whenever a device
// cannot be opened: eight lines on every start of a machine without a sound
// card. The sound mixer calls SilenceAlsaMessages() before SDL opens audio
// and then says in one line of its own when sound is off.
#pragma once

namespace plat {

// Routes libasound's error messages to nowhere, for the rest of the process.
// Does nothing where libasound is not installed. Safe to call repeatedly.
void SilenceAlsaMessages();

}  // namespace plat
