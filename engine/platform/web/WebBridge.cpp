#include "engine/platform/web/WebBridge.h"

#include <emscripten.h>

#include <vector>

EM_JS(int, magbots_web_vibrate, (const int* pattern, int count), {
    if (typeof navigator === 'undefined' || typeof navigator.vibrate !== 'function') return 0;
    const steps = [];
    for (let i = 0; i < count; ++i) steps.push(HEAP32[(pattern >> 2) + i]);
    try { return navigator.vibrate(steps) ? 1 : 0; } catch (e) { return 0; }
});

EM_JS(void, magbots_web_persist, (), {
    const state = Module.magbotsStorage || (Module.magbotsStorage = { running: false, again: false, flushes: 0 });
    const run = () => {
        state.running = true;
        FS.syncfs(false, (error) => {
            state.running = false;
            if (error) err('saving to the browser storage failed: ' + error);
            else state.flushes++;
            if (state.again) { state.again = false; run(); }
        });
    };
    if (state.running) state.again = true; else run();
});

namespace engine {

bool WebVibrate(std::span<const int> patternMs) {
    if (patternMs.empty()) return false;
    return magbots_web_vibrate(patternMs.data(), static_cast<int>(patternMs.size())) != 0;
}

void PersistDataFolder() { magbots_web_persist(); }

}  // namespace engine
