"""A small stand-in for the scripting side's library, for the scripting module's tests.

initialise() adds the value classes and factories the module reaches through its own attributes:
Pitch, Volume, Panning, TimeSignature, Key, Phase, Channel, midi_number, frequency and amplitude, the
volume table formats and channels, the effect functions' SimpleSlice and SimpleHarmonic, the Tk window
class Window and _traceback_scriptname. Each value remembers its owner, so the tests can see which owner
a value is bound to.
"""

import math

import quendal


class Pitch:
    def __init__(self, midi_number=0.0, frequency=0.0):
        self.midi_number = float(midi_number)
        self.frequency = float(frequency)
        self._owner = None
        self.formant = False

    def _add_owner(self, owner):
        self._owner = owner
        self.formant = False

    def _add_formant_owner(self, owner):
        self._owner = owner
        self.formant = True


class Volume:
    def __init__(self, amplitude=0.0):
        self.amplitude = float(amplitude)
        self._owner = None

    @property
    def db(self):
        return 20.0 * math.log10(self.amplitude) if self.amplitude > 0.0 else float("-inf")

    @db.setter
    def db(self, value):
        self.amplitude = 10.0 ** (float(value) / 20.0)


class Panning:
    def __init__(self, angle=0.0, distance=1.0):
        self.angle = float(angle)
        self.distance = float(distance)
        self._owner = None


class TimeSignature:
    def __init__(self, beats=4, beat_unit=4):
        self.beats = beats
        self.beat_unit = beat_unit


class Key:
    def __init__(self, mode=1, sharp=1, count=0):
        self.mode = mode
        self.sharp = sharp
        self.count = count


class Channel(int):
    pass


class Phase:
    def __init__(self, owner):
        self._owner = owner

    @property
    def right(self):
        return self._owner._get_phase(quendal.CHANNEL_RIGHT)


def midi_number(value):
    return Pitch(midi_number=value)


def frequency(value):
    return Pitch(frequency=value)


def amplitude(value):
    return Volume(value)


def db(value):
    volume = Volume()
    volume.db = value
    return volume


def panning(angle, distance):
    return Panning(angle, distance)


class SimpleHarmonic:
    """One harmonic of a slice handed to an effect function."""

    def __init__(self, pitch, volume):
        self.pitch = pitch
        self.volume = volume


class SimpleSlice:
    """One slice of a note handed to an effect function."""

    def __init__(self, pitch, formant_pitch, volume, panning, harmonics):
        self.pitch = pitch
        self.formant_pitch = formant_pitch
        self.volume = volume
        self.panning = panning
        self.harmonics = harmonics


def initialise():
    quendal.Pitch = Pitch
    quendal.Volume = Volume
    quendal.Panning = Panning
    quendal.TimeSignature = TimeSignature
    quendal.Key = Key
    quendal.midi_number = midi_number
    quendal.frequency = frequency
    quendal.amplitude = amplitude
    quendal.db = db
    quendal.AMPLITUDE, quendal.DB, quendal.LOUDNESS, quendal.ADJUSTED = 0, 1, 2, 256
    quendal.Channel, quendal.Phase = Channel, Phase
    quendal.CHANNEL_LEFT, quendal.CHANNEL_RIGHT = Channel(0), Channel(1)
    quendal.Window = Window
    quendal.panning = panning
    quendal.SimpleHarmonic, quendal.SimpleSlice = SimpleHarmonic, SimpleSlice
    quendal._traceback_scriptname = _traceback_scriptname


class Window:
    """Stands for the library's Tk window class in the module functions' instance tests."""


def _traceback_scriptname(traceback):
    return ""
