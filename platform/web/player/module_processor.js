// The page's player in its AudioWorklet (after libopenmpt's glue, createOpenmpt, in the same
// script): one module, decoded block by block into the audio graph; the listener's
// commands come by the port, what plays goes back by it ten times a second.
'use strict';

class ModuleProcessor extends AudioWorkletProcessor {
    constructor(options) {
        super();
        const {wasm, module} = options.processorOptions;
        this.engine = null;
        this.paused = false;
        this.ended = false;
        this.sinceReport = 0;
        this.port.onmessage = event => this.obey(event.data);
        createOpenmpt({
            // The module the page compiled: nothing can be fetched here.
            instantiateWasm: (imports, receive) => {
                const instance = new WebAssembly.Instance(wasm, imports);
                receive(instance, wasm);
                return instance.exports;
            },
        }).then(engine => this.open(engine, module))
            .catch(error => this.port.postMessage({type: 'failed', reason: String(error)}));
    }

    open(engine, module) {
        const bytes = engine._malloc(module.length);
        engine.HEAPU8.set(module, bytes);
        const opened = engine._engineOpen(bytes, module.length);
        engine._free(bytes);
        if (!opened) {
            this.port.postMessage({type: 'failed'});
            this.ended = true;
            return;
        }
        this.blocks = engine._malloc(2 * 128 * 4);
        this.engine = engine;
        const text = key => {
            const name = engine._malloc(32);
            // The scope has no TextEncoder; the keys are ASCII.
            engine.HEAPU8.set(Array.from(key + '\0', character => character.charCodeAt(0)), name);
            const value = engine.UTF8ToString(engine._engineText(name));
            engine._free(name);
            return value;
        };
        this.port.postMessage({type: 'opened', title: text('title'), kind: text('type_long'), tracker: text('tracker')});
        this.report();
    }

    obey(command) {
        const engine = this.engine;
        if (!engine) return;
        if (command.pause !== undefined) this.paused = command.pause;
        if (command.gain !== undefined) engine._engineSetGain(command.gain);
        if (command.seek !== undefined) engine._engineSeek(command.seek);
        if (command.subsong !== undefined) engine._engineSelectSubsong(command.subsong);
        if (command.mute !== undefined) engine._engineSetMuted(command.mute, !engine._engineMuted(command.mute));
        this.report();
    }

    report() {
        const engine = this.engine;
        const state = index => engine._engineState(index);
        const channels = state(2);
        const levels = [], muted = [];
        for (let channel = 0; channel < channels; ++channel) {
            levels.push(this.paused ? 0 : state(100 + channel));
            muted.push(!!engine._engineMuted(channel));
        }
        this.port.postMessage({
            type: 'state', position: state(0), seconds: state(1), channels, subsong: state(3), subsongs: state(4),
            order: state(5), pattern: state(6), row: state(7), levels, muted, paused: this.paused,
        });
    }

    process(inputs, outputs) {
        const engine = this.engine;
        if (this.ended) return false;
        if (!engine || this.paused) return true;
        const [left, right] = outputs[0];
        const frames = left.length;
        const got = engine._engineRender(sampleRate, frames, this.blocks, this.blocks + frames * 4);
        left.set(engine.HEAPF32.subarray(this.blocks / 4, this.blocks / 4 + got));
        right.set(engine.HEAPF32.subarray(this.blocks / 4 + frames, this.blocks / 4 + frames + got));
        this.sinceReport += got;
        if (this.sinceReport >= sampleRate / 10) {
            this.sinceReport = 0;
            this.report();
        }
        if (got < frames) {
            this.ended = true;
            engine._engineClose();
            this.port.postMessage({type: 'ended'});
        }
        return !this.ended;
    }
}

registerProcessor('quorvista-module', ModuleProcessor);
