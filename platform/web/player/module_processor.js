// The page's player in its AudioWorklet (after libopenmpt's glue with our engine,
// createOpenmpt, in the same script): the module decoded block by block into the audio
// graph, the keys obeyed, and the player's screen sent back 25 times a second at most.
'use strict';

const redrawFrames = 0.04;  // seconds between two screens

class ModuleProcessor extends AudioWorkletProcessor {
    constructor(options) {
        super();
        const {wasm, module, name} = options.processorOptions;
        this.engine = null;
        this.done = false;
        this.sinceScreen = 0;
        this.port.onmessage = event => this.key(event.data.key);
        createOpenmpt({
            // The module the page compiled: nothing can be fetched here.
            instantiateWasm: (imports, receive) => {
                const instance = new WebAssembly.Instance(wasm, imports);
                receive(instance, wasm);
                return instance.exports;
            },
        }).then(engine => this.open(engine, module, name))
            .catch(error => this.port.postMessage({type: 'failed', reason: String(error)}));
    }

    copyIn(bytes, terminated) {
        const at = this.engine._malloc(bytes.length + 1);
        this.engine.HEAPU8.set(bytes, at);
        if (terminated) this.engine.HEAPU8[at + bytes.length] = 0;
        return at;
    }

    open(engine, module, name) {
        this.engine = engine;
        const bytes = this.copyIn(module, false), text = this.copyIn(name, true);
        const opened = engine._engineOpen(bytes, module.length, text);
        engine._free(bytes);
        engine._free(text);
        this.screen(true);
        if (!opened) return this.finish();
        this.frames = engine._malloc(2 * 4 * 128);
    }

    screen(whole) {
        this.port.postMessage({type: 'screen', text: this.engine.UTF8ToString(this.engine._engineScreen(whole))});
        this.sinceScreen = 0;
    }

    key(bytes) {
        if (!this.engine || this.done) return;
        const at = this.copyIn(bytes, false);
        this.engine._engineKey(at, bytes.length);
        this.engine._free(at);
        if (this.engine._engineEnd() === 1) return this.finish();
        this.screen(false);
    }

    finish() {
        this.done = true;
        this.engine._engineClose();
        this.port.postMessage({type: 'ended'});
    }

    process(inputs, outputs) {
        if (this.done) return false;
        const engine = this.engine;
        if (!engine || !this.frames) return true;
        const [left, right] = outputs[0];
        const got = engine._engineRender(left.length, this.frames);
        const samples = engine.HEAPF32.subarray(this.frames / 4, this.frames / 4 + 2 * got);
        for (let frame = 0; frame < got; ++frame) {
            left[frame] = samples[2 * frame];
            right[frame] = samples[2 * frame + 1];
        }
        this.sinceScreen += left.length;
        if (engine._engineEnd() === 2) {
            this.screen(false);
            this.finish();
            return false;
        }
        if (this.sinceScreen >= redrawFrames * sampleRate) this.screen(false);
        return true;
    }
}

registerProcessor('quorvista-module', ModuleProcessor);
