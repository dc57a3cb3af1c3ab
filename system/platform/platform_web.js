// JavaScript the web platform layer links in. SDL's Web Audio output (the
// engine's sound device) calls emscripten's autoResumeAudioContext and
// dynCall from its own JavaScript; emscripten's SDL port would ask for them,
// a library built from SDL's source does not, so this entry does.
mergeInto(LibraryManager.library, {
  roroz_sdl_audio_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  roroz_sdl_audio_helpers: function() {},
});
