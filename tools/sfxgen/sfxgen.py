#!/usr/bin/env python3
"""Renders the game's sound effects and music from the parameter files in content/sfx/ into WAV files.

    sfxgen.py --params content/sfx --out build/data/sounds

Each <name>.json becomes <name>.wav (16-bit mono PCM, 44100 Hz), which the game loads in place of the
clip of the same name that it would otherwise synthesise from content/sounds.json.

An effect is a list of layers mixed together; each layer is an sfxr-style voice:
    wave        square | saw | triangle | sine | noise
    freq        start frequency in Hz; slide (octaves per second) and deltaSlide (octaves per second²)
    minFreq     the pitch stops falling here
    duty, dutySweep          square duty cycle and its change per second
    vibrato     [rate Hz, depth in octaves]
    arpeggio    [after seconds, frequency factor]: a pitch jump
    attack, sustain, punch, decay   envelope (seconds; punch lifts the start of the sustain)
    lowpass, highpass        one-pole filter cut-offs in Hz (0: off)
    delay       seconds before the layer starts; volume, the layer's gain
    repeat      seconds after which the voice restarts its pitch (0: never)
Music ("pattern") is a small step sequencer: tempo in beats per minute, stepsPerBeat, bars of steps,
and tracks of notes ("C4", "-" for rest, "." to hold), each track voiced by a layer as above; the
rendered loop is exactly the pattern's length, so it loops without a seam.

Noise comes from a linear congruential generator seeded from the file's "seed" (or its name), so every
run writes the same bytes. A broken parameter file is an error: exit status 1 and no file for it.
"""
import argparse
import json
import math
import os
import struct
import sys
import zlib

RATE = 44100
NOTE_INDEX = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}


class ParamError(Exception):
    pass


class Lcg:
    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state / 4294967296.0 * 2.0 - 1.0


def note_freq(name):
    name = name.strip()
    pitch, octave = name[:-1], name[-1:]
    if pitch not in NOTE_INDEX or not octave.isdigit():
        raise ParamError("unknown note \"%s\"" % name)
    midi = 12 * (int(octave) + 1) + NOTE_INDEX[pitch]
    return 440.0 * 2 ** ((midi - 69) / 12.0)


def number(layer, key, default, lo=None, hi=None):
    v = layer.get(key, default)
    if not isinstance(v, (int, float)) or isinstance(v, bool):
        raise ParamError("\"%s\" must be a number" % key)
    if (lo is not None and v < lo) or (hi is not None and v > hi):
        raise ParamError("\"%s\" = %s is outside %s..%s" % (key, v, lo, hi))
    return float(v)


def envelope(t, attack, sustain, punch, decay):
    if t < attack:
        return t / attack if attack > 0 else 1.0
    t -= attack
    if t < sustain:
        return 1.0 + punch * (1.0 - t / sustain) if sustain > 0 else 1.0
    t -= sustain
    if t < decay:
        return 1.0 - t / decay
    return 0.0


def render_voice(layer, length, rng, freq_override=None):
    """One voice's samples for `length` seconds (the envelope may end sooner)."""
    wave = layer.get("wave", "square")
    if wave not in ("square", "saw", "triangle", "sine", "noise"):
        raise ParamError("unknown wave \"%s\"" % wave)
    f0 = freq_override if freq_override is not None else number(layer, "freq", 440, 10, 20000)
    slide = number(layer, "slide", 0, -20, 20)
    dslide = number(layer, "deltaSlide", 0, -100, 100)
    min_freq = number(layer, "minFreq", 20, 1, 20000)
    duty = number(layer, "duty", 0.5, 0.01, 0.99)
    duty_sweep = number(layer, "dutySweep", 0, -5, 5)
    vib = layer.get("vibrato", [0, 0])
    arp = layer.get("arpeggio", [0, 1])
    attack = number(layer, "attack", 0.005, 0, 10)
    sustain = number(layer, "sustain", 0.1, 0, 60)
    punch = number(layer, "punch", 0, 0, 4)
    decay = number(layer, "decay", 0.1, 0, 60)
    lowpass = number(layer, "lowpass", 0, 0, 22000)
    highpass = number(layer, "highpass", 0, 0, 22000)
    repeat = number(layer, "repeat", 0, 0, 10)
    n = int(round(length * RATE))
    out = [0.0] * n
    phase = 0.0
    noise_value = rng.next()
    lp = hp_in = hp_out = 0.0
    a_lp = 1.0 - math.exp(-2 * math.pi * lowpass / RATE) if lowpass > 0 else 1.0
    a_hp = math.exp(-2 * math.pi * highpass / RATE) if highpass > 0 else 0.0
    for i in range(n):
        t = i / RATE
        if t > attack + sustain + decay:
            break
        tp = t % repeat if repeat > 0 else t
        octaves = slide * tp + 0.5 * dslide * tp * tp
        if vib[1]:
            octaves += vib[1] * math.sin(2 * math.pi * vib[0] * t)
        f = max(min_freq, f0 * 2 ** octaves)
        if arp[0] and tp >= arp[0]:
            f *= arp[1]
        phase += f / RATE
        wrapped = phase >= 1.0
        phase -= math.floor(phase)
        d = min(0.99, max(0.01, duty + duty_sweep * t))
        if wave == "square":
            s = 1.0 if phase < d else -1.0
        elif wave == "saw":
            s = 2.0 * phase - 1.0
        elif wave == "triangle":
            s = 4.0 * phase - 1.0 if phase < 0.5 else 3.0 - 4.0 * phase
        elif wave == "sine":
            s = math.sin(2 * math.pi * phase)
        else:
            if wrapped:
                noise_value = rng.next()
            s = noise_value
        lp += a_lp * (s - lp)
        s = lp
        if highpass > 0:
            hp_out = a_hp * (hp_out + s - hp_in)
            hp_in = s
            s = hp_out
        out[i] = s * envelope(t, attack, sustain, punch, decay)
    return out


def mix_into(buf, samples, start, gain):
    for i, s in enumerate(samples):
        j = start + i
        if j >= len(buf):
            break
        buf[j] += s * gain


def render_effect(params, rng):
    layers = params.get("layers")
    if not isinstance(layers, list) or not layers:
        raise ParamError("an effect needs a non-empty \"layers\" list")
    length = 0.0
    for layer in layers:
        life = number(layer, "delay", 0, 0, 10) + number(layer, "attack", 0.005, 0, 10) + \
            number(layer, "sustain", 0.1, 0, 60) + number(layer, "decay", 0.1, 0, 60)
        length = max(length, life)
    buf = [0.0] * int(round(length * RATE))
    for layer in layers:
        start = int(round(number(layer, "delay", 0, 0, 10) * RATE))
        voice = render_voice(layer, length, rng)
        mix_into(buf, voice, start, number(layer, "volume", 1, 0, 4))
    return buf


def render_pattern(params, rng):
    bpm = number(params, "tempo", 120, 30, 400)
    per_beat = int(number(params, "stepsPerBeat", 4, 1, 16))
    steps = int(number(params, "steps", 16, 1, 1024))
    step_len = 60.0 / bpm / per_beat
    total = int(round(steps * step_len * RATE))
    buf = [0.0] * total
    tracks = params.get("tracks")
    if not isinstance(tracks, list) or not tracks:
        raise ParamError("a pattern needs a non-empty \"tracks\" list")
    for track in tracks:
        notes = str(track.get("notes", "")).split()
        if len(notes) != steps:
            raise ParamError("a track has %d steps, the pattern %d" % (len(notes), steps))
        voice = track.get("voice", {})
        gain = number(track, "volume", 0.5, 0, 4)
        i = 0
        while i < steps:
            if notes[i] in ("-", "."):
                i += 1
                continue
            held = 1
            while i + held < steps and notes[i + held] == ".":
                held += 1
            length = held * step_len
            v = dict(voice)
            v.setdefault("sustain", max(0.0, length - v.get("attack", 0.005) - v.get("decay", 0.05)))
            v.setdefault("decay", 0.05)
            freq = None if voice.get("wave") == "noise" and notes[i] == "x" else note_freq(notes[i])
            if freq is None:
                v.setdefault("freq", 2000)
            samples = render_voice(v, length, rng, freq)
            start = int(round(i * step_len * RATE))
            # The loop wraps: a tail past the end sounds again at the start.
            for k, s in enumerate(samples):
                buf[(start + k) % total] += s * gain
            i += held
    return buf


def to_wav(samples, peak_target):
    peak = max((abs(s) for s in samples), default=0.0)
    scale = peak_target / peak if peak > 0 else 0.0
    pcm = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * scale * 32767))))) for s in samples)
    header = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVE"
    fmt = b"fmt " + struct.pack("<IHHIIHH", 16, 1, 1, RATE, RATE * 2, 2, 16)
    return header + fmt + b"data" + struct.pack("<I", len(pcm)) + pcm


def render(name, params):
    if not isinstance(params, dict):
        raise ParamError("expected an object")
    seed = params.get("seed", zlib.crc32(name.encode("utf-8")))
    rng = Lcg(int(seed))
    samples = render_pattern(params, rng) if params.get("type") == "pattern" else render_effect(params, rng)
    return to_wav(samples, number(params, "peak", 0.8, 0.01, 1.0))


def write_file(path, data):
    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--params", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--stamp", help="a file touched after a successful run (build dependency)")
    args = ap.parse_args(argv)
    os.makedirs(args.out, exist_ok=True)
    failed = 0
    names = sorted(f[:-5] for f in os.listdir(args.params) if f.endswith(".json"))
    for name in names:
        path = os.path.join(args.params, name + ".json")
        try:
            with open(path, encoding="utf-8") as f:
                params = json.load(f)
            write_file(os.path.join(args.out, name + ".wav"), render(name, params))
        except (OSError, json.JSONDecodeError, ParamError) as e:
            print("sfxgen: error: %s: %s" % (path, e), file=sys.stderr)
            failed += 1
    print("sfxgen: %d sounds in %s" % (len(names) - failed, args.out))
    if failed:
        return 1
    if args.stamp:
        write_file(args.stamp, b"")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
