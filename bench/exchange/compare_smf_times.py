#!/usr/bin/python3
"""Compares where the program's MIDI import plays each note with another reader's times.

    compare_smf_times.py <build>/bench/smf_note_times FILE.mid [FILE.mid ...]

The other reader is the `mido` module (Debian: python3-mido); it reads the events, and the times of the
events are summed here from their ticks and the tempo events of all tracks, as a player plays them.
For every track (format 1) or channel (format 0) that the program imports:
  - every sung note must start at a note-on of the same note in that track (or channel),
  - every entry (note or rest) must start, and the last one end, at the start of the song, at an event
    of that track (note-on, note-off, end of track) or at a tempo change,
each within 2 ms. Prints the worst differences per file and overall; exits 1 when one is above 2 ms.
"""
import bisect
import subprocess
import sys

import mido

LIMIT_MS = 2.0


def song_note(midi_note):
    # The import's note numbers: MIDI 24 and up lose 24, 12..23 lose 12, 0..11 stay.
    if midi_note >= 24:
        return midi_note - 24
    if midi_note >= 12:
        return midi_note - 12
    return midi_note


def peer_times(path):
    """Per track index (or channel for format 0): note-on times by song note, and all event times."""
    mid = mido.MidiFile(path)
    events = []  # (tick, order, track, message)
    order = 0
    for index, track in enumerate(mid.tracks):
        tick = 0
        for msg in track:
            tick += msg.time
            events.append((tick, order, index, msg))
            order += 1
    events.sort(key=lambda e: (e[0], e[1]))
    tempo = 500000
    last_tick = 0
    ms = 0.0
    parts = {}
    tempo_times = []

    def part(key):
        return parts.setdefault(key, {"on": {}, "any": []})

    for tick, _, index, msg in events:
        ms += mido.tick2second(tick - last_tick, mid.ticks_per_beat, tempo) * 1000.0
        last_tick = tick
        if msg.type == "set_tempo":
            tempo = msg.tempo
            tempo_times.append(ms)
            continue
        keys = [index] if mid.type == 1 else []
        if mid.type == 0 and hasattr(msg, "channel"):
            keys = [msg.channel]
        if mid.type == 0 and msg.type == "end_of_track":
            keys = list(range(16))
        for key in keys:
            p = part(key)
            if msg.type == "note_on" and msg.velocity > 0:
                p["on"].setdefault(song_note(msg.note), []).append(ms)
                p["any"].append(ms)
            elif msg.type in ("note_off", "note_on", "end_of_track"):
                p["any"].append(ms)
    for p in parts.values():
        p["any"] = sorted([0.0] + p["any"] + tempo_times)
        for times in p["on"].values():
            times.sort()
    return mid.type, parts


def nearest(sorted_times, t):
    if not sorted_times:
        return float("inf")
    i = bisect.bisect_left(sorted_times, t)
    best = float("inf")
    for j in (i - 1, i):
        if 0 <= j < len(sorted_times):
            best = min(best, abs(sorted_times[j] - t))
    return best


def program_times(tool, path):
    out = subprocess.run([tool, path], check=True, capture_output=True, text=True).stdout.splitlines()
    tracks = {}
    current = None
    for line in out:
        f = line.split()
        if f[0] == "track":
            current = tracks.setdefault(int(f[1]), [])
        else:
            current.append((float(f[0]), float(f[1]), int(f[2]), f[3] == "1"))
    return tracks


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    tool, files = sys.argv[1], sys.argv[2:]
    worst_all = (0.0, "")
    notes_all = 0
    failed = False
    for path in files:
        kind, parts = peer_times(path)
        worst_on = worst_any = 0.0
        notes = 0
        for number, entries in program_times(tool, path).items():
            key = number - 1  # format 1: track index; format 0: channel
            if not entries:
                continue
            p = parts.get(key, {"on": {}, "any": []})
            for start, end, note, sung in entries:
                if sung:
                    d = nearest(p["on"].get(note, []), start)
                    notes += 1
                    worst_on = max(worst_on, d)
                    if d > LIMIT_MS:
                        failed = True
                        print(f"  {path} track {number}: note {note} at {start:.2f} ms is {d:.2f} ms from the other reader")
                d = nearest(p["any"], start)
                worst_any = max(worst_any, d)
                if d > LIMIT_MS:
                    failed = True
                    print(f"  {path} track {number}: entry at {start:.2f} ms is {d:.2f} ms from any event")
            d = nearest(p["any"], entries[-1][1])
            worst_any = max(worst_any, d)
            if d > LIMIT_MS:
                failed = True
                print(f"  {path} track {number}: the end at {entries[-1][1]:.2f} ms is {d:.2f} ms from any event")
        notes_all += notes
        print(f"{path}: format {kind}, {notes} sung notes, worst note start {worst_on:.3f} ms, "
              f"worst entry boundary {worst_any:.3f} ms")
        worst_all = max(worst_all, (max(worst_on, worst_any), path))
    print(f"all: {notes_all} sung notes in {len(files)} files, worst {worst_all[0]:.3f} ms ({worst_all[1]})")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
