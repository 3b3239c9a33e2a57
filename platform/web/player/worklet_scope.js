// What emscripten's glue looks for and an AudioWorklet's scope lacks.
'use strict';
if (typeof performance === 'undefined') globalThis.performance = {now: () => currentTime * 1000};
// libopenmpt seeds the randomness of some effects from std::random_device; nothing secret.
if (typeof crypto === 'undefined') {
    globalThis.crypto = {
        getRandomValues: array => {
            for (let i = 0; i < array.length; ++i) array[i] = Math.floor(Math.random() * 256);
            return array;
        },
    };
}
