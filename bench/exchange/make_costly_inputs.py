#!/usr/bin/env python3
"""Makes MIDI files of at most 64 KB and VSQ files of a few MB that cost a reader the most, in the folder
given (removed by the caller), each read by `outsized_inputs midi <file>` or `outsized_inputs vsq <file>`
(see OutsizedInputs.cpp) under `/usr/bin/time -f "%e s %M KB"`.

Each is a kind of event a hostile or damaged file can repeat, built to what 64 KB holds:
  pitch-text.mid   a text with a TAB in its envelope before every note, two bends far apart under each
                   note: the notes' pitch curves sampled from the bends (at most 2^20 values a track)
  chord-env.mid    one text of a 40 KB envelope, then 8,000 note-ons on one tick (each replaces the last)
  lyric-mode2.mid  one 30 KB lyric, then 5,000 notes (read with the mode-2 pitch setting on)
  tempo-env.mid    a note with a 30 KB envelope sounding through 4,800 tempo events on its first tick
  long-rests.mid   division 1 and 1,900 rests as long as an entry holds: the file's 32-bit time cut into
                   entries a project file holds (300,000 of them)
  bends.mid        21,000 bends across one long note
  export-keys.mid  the plain export's notice, then 1,000 notes, each with a text of its own keys
  notes.mid        10,000 short notes (the baseline)
  tracks.mid       5,000 tracks, the voice the last one (`outsized_inputs midi tracks.mid 5002`)

The VSQ files keep their sequence text within 4 MB, which the reader took before its work was bounded:
  vsq-renames.vsq    40,000 records of one event, each renamed 300,000 times by one lyric record
  vsq-bendlists.vsq  40,000 records and 70,000 bend lists, each with a point past the last element
  vsq-dynamics.vsq   a record with a `Dynamics` of 200,000 characters and a gap cut by 4,000 tempo
                     changes (each rest kept the whole value: 1.6 GB before)
"""
import os
import struct
import sys

out = sys.argv[1]
LIMIT = 64 * 1024


def vlq(n):
    b = [n & 0x7F]
    n >>= 7
    while n:
        b.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(b))


def meta(delta, kind, payload):
    return vlq(delta) + bytes([0xFF, kind]) + vlq(len(payload)) + payload


def tempo(delta, us):
    return meta(delta, 0x51, us.to_bytes(3, "big"))


def track(events):
    body = b"".join(events) + b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def smf(division, tracks, fmt=1):
    return b"MThd" + struct.pack(">IHHH", 6, fmt, len(tracks), division) + b"".join(tracks)


def write(name, data):
    assert len(data) <= LIMIT, (name, len(data))
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


conductor = track([tempo(0, 500000)])
bend_range = [b"\x00\xb0\x65\x00", b"\x00\xb0\x64\x00", b"\x00\xb0\x06\x0c"]


def fill(head, unit, tail=b"", division=96):
    """The largest file of `head`, repeats of `unit` and `tail` within 64 KB."""
    size = len(smf(division, [conductor, track(head + [tail])]))
    count = (LIMIT - size) // len(unit)
    return smf(division, [conductor, track(head + [unit * count, tail])])


# A text with a TAB in its envelope (the fields of the note's extension string shift), a note, a bend at
# its start and one a million ticks on, and its end: the first note's curve takes the track's whole
# budget of pitch values.
note = (meta(0, 0x01, b"offset=20 mod=30 flag=g-5 env=0,5,35,0,100,10\t,0") + b"\x00\x90\x3c\x64" +
        b"\x00\xe0\x64\x40" + vlq(1 << 20) + b"\xe0\x54\x00" + b"\x01\x80\x3c\x00")
write("pitch-text.mid", fill(bend_range, note))

env = meta(0, 0x01, b"env=" + b"0," * 20000)
write("chord-env.mid", fill([env, b"\x00\x90\x3c\x64"], b"\x00\x3d\x64", b"\x60\x80\x3d\x00"))

lyric = meta(0, 0x05, b"a" * 30000)
write("lyric-mode2.mid", fill([lyric, b"\x00\x90\x3c\x00"], b"\x60\x3c\x64\x60\x3c\x00"))

env = meta(0, 0x01, b"env=" + b"0," * 15000)
write("tempo-env.mid", fill([env, b"\x00\x90\x3c\x64"], tempo(0, 400000) + tempo(0, 500000), b"\x60\x80\x3c\x00"))

# Rests of 1,118,000 file ticks at division 1: 2,146,560,000 internal ticks each, as long as an entry
# holds, until the file's time reaches 32 bits.
rests = [b"\x00\x90\x3c\x64"]
time = 0
while time + 1118000 + 1 < (1 << 31):
    rests.append(b"\x01\x3c\x00" + vlq(1118000) + b"\x3c\x64")
    time += 1118001
write("long-rests.mid", smf(1, [conductor, track(rests + [b"\x01\x3c\x00"])]))

write("bends.mid", fill(bend_range + [b"\x00\x90\x3c\x64"], b"\x30\xe0\x00\x50", b"\x01\x80\x3c\x00"))

notice = meta(0, 0x01, "このファイル形式は予告無く変更・廃止される可能性があります。".encode("cp932"))
keys = []
size = len(smf(96, [conductor, track([notice])]))
for i in range(100000):
    unit = (meta(0, 0x01, b"%04d: offset=%d mod=%d flag=g-%d @key%d=%d PBW=10,20,%d" % (i, i, i % 200, i % 50, i, i, i))
            + b"\x00\x90\x3c\x64\x60\x80\x3c\x00")
    if size + len(unit) > LIMIT:
        break
    keys.append(unit)
    size += len(unit)
write("export-keys.mid", smf(96, [conductor, track([notice] + keys)]))

write("notes.mid", fill([b"\x00\x90\x3c\x64"], b"\x30\x3c\x00\x30\x3c\x64", b"\x30\x3c\x00"))

tracks = [conductor] + [track([])] * 5000
voice = track([b"\x00\x90\x3c\x64\x60\x80\x3c\x00"])
write("tracks.mid", smf(96, tracks + [voice]))


def vsq(text, master_events=(), division=480):
    events, n = [], 0
    for at in range(0, len(text), 100):
        chunk = b"DM:%04d:" % (n % 10000) + text[at:at + 100]
        events.append(meta(0, 0x01, chunk))
        n += 1
    master = track([meta(0, 0x03, b"Master Track"), tempo(0, 500000)] + list(master_events))
    return smf(division, [master, track([meta(0, 0x03, b"Voice1")] + events)])


def write_vsq(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


shared = b"[EventList]\n0=ID#0001\n480=EOS\n"
records = b"[ID#0001]\nLength=1\nLyricHandle=h#1\n" * 40000
write_vsq("vsq-renames.vsq", vsq(shared + records + b"[h#1]\n" + b"L0=h#1\n" * 300000 +
                                 "L0=\"ら\",\"4 a\"\n".encode("cp932")))
records = b"[ID#0001]\nLength=1\nPMBendDepth=2\nLyricHandle=h#1\n" * 40000
write_vsq("vsq-bendlists.vsq", vsq(shared + records + b"[PitchBendBPList]\n0=1\n99999=2\n" * 70000))
cuts = [tempo(10, 400000 + 1000 * (i % 7)) for i in range(4000)]
write_vsq("vsq-dynamics.vsq", vsq(b"[EventList]\n0=ID#0001\n100000=EOS\n[ID#0001]\nLength=1\nDynamics=" +
                                  b"7" * 200000 + b"\n", cuts))
