"""The scripting side's helper library, imported when the embedded interpreter starts.

initialise() puts on the built-in `quendal` module what the application calls by name: the
value classes and factories of pitch, volume, panning and phase, the slice and harmonic objects handed
to effect functions, the completion request, the separation program's start and cancel, the
ffmpeg conversions, the stem container, the module wiping and magic of a FepScript's re-import,
the folder of the script whose code runs and the Tk helpers.
Everything here runs on the main thread under the interpreter lock, except the separation
watcher, a thread of its own that takes the lock to report progress.
"""

import json
import math
import os
import re
import subprocess
import sys
import threading
import tkinter

import quendal

# ---------------------------------------------------------------------------------------------
# Values of pitch, volume and panning. A value handed out by a script object stands for that
# object's attribute (its owner): reading it asks the owner through _internal_pitch,
# _internal_formant_pitch, _internal_volume or _internal_panning, and setting one of its numbers sets
# the owner's attribute to a new value holding it; this value then keeps the number, owner-less. A
# value made by a script, or one whose owner answers no such call, holds its own numbers.


def _owner_answer(value, method):
    """The owner's answer to method, or None when the value has no owner that offers it."""
    owner = value.__dict__.get("_owner")
    if owner is None:
        return None
    call = getattr(owner, method, None)
    return None if call is None else call()


def _owner_attribute(owner, kind):
    """The attribute of the owner a value of that kind stands for."""
    if kind == "volume" and isinstance(owner, quendal.Fep):
        return "level"
    return kind


def _set_through_owner(value, kind, fresh):
    """Gives the owner's attribute the value fresh stands for. The owner then hands out fresh and value
    goes owner-less, unless the owner refused the change and kept value (a percussion note's pitch)."""
    owner = value.__dict__.get("_owner")
    if owner is None:
        return
    name = _owner_attribute(owner, kind)
    setattr(owner, name, fresh)
    if getattr(owner, name) is not value:
        value._owner = None


class Pitch:
    """A pitch as a MIDI note number and a frequency in Hz, kept consistent with each other. The value
    last set is kept exactly, so a frequency read back is the one given (0 Hz stays 0 Hz, with MIDI
    number 0)."""

    def __init__(self, midi_number=None, frequency=None):
        self._owner = None
        self.formant = False
        if frequency is not None and midi_number is None:
            self._store_frequency(frequency)
        else:
            self._store_midi_number(0.0 if midi_number is None else midi_number)

    def _store_midi_number(self, value):
        self._midi_number = float(value)
        self._frequency = 440.0 * 2.0 ** ((self._midi_number - 69.0) / 12.0)

    def _store_frequency(self, value):
        value = float(value)
        self._frequency = value
        self._midi_number = 69.0 + 12.0 * math.log2(value / 440.0) if value > 0.0 else 0.0

    def _refresh(self):
        """Takes the owner's current pitch, when there is an owner to ask."""
        answer = _owner_answer(self, "_internal_formant_pitch" if self.formant else "_internal_pitch")
        if answer is None:
            return
        number, is_frequency = answer
        if is_frequency:
            self._store_frequency(number)
        else:
            self._store_midi_number(number)

    def _kind(self):
        return "formant_pitch" if self.formant else "pitch"

    @property
    def midi_number(self):
        self._refresh()
        return self._midi_number

    @midi_number.setter
    def midi_number(self, value):
        formant = self.formant
        self._store_midi_number(value)
        fresh = Pitch(midi_number=self._midi_number)
        _set_through_owner(self, self._kind(), fresh)
        self.formant = formant

    @property
    def frequency(self):
        self._refresh()
        return self._frequency

    @frequency.setter
    def frequency(self, value):
        formant = self.formant
        self._store_frequency(value)
        fresh = Pitch(frequency=self._frequency)
        _set_through_owner(self, self._kind(), fresh)
        self.formant = formant

    def _add_owner(self, owner):
        self._owner = owner
        self.formant = False

    def _add_formant_owner(self, owner):
        self._owner = owner
        self.formant = True

    def __repr__(self):
        return "Pitch(midi_number=%g)" % self.midi_number


class Volume:
    """A volume as a linear amplitude."""

    def __init__(self, amplitude=0.0):
        self._owner = None
        self._amplitude = float(amplitude)

    @property
    def amplitude(self):
        answer = _owner_answer(self, "_internal_volume")
        if answer is not None:
            self._amplitude = float(answer)
        return self._amplitude

    @amplitude.setter
    def amplitude(self, value):
        self._amplitude = float(value)
        _set_through_owner(self, "volume", Volume(self._amplitude))

    @property
    def db(self):
        """The volume in decibels; -inf for silence."""
        amplitude = self.amplitude
        return 20.0 * math.log10(amplitude) if amplitude > 0.0 else float("-inf")

    @db.setter
    def db(self, value):
        self.amplitude = 10.0 ** (float(value) / 20.0)

    def __repr__(self):
        return "Volume(amplitude=%g)" % self.amplitude


class Panning:
    """A panning as an angle and a distance."""

    def __init__(self, angle=0.0, distance=1.0):
        self._owner = None
        self._angle = float(angle)
        self._distance = float(distance)

    def _refresh(self):
        answer = _owner_answer(self, "_internal_panning")
        if answer is not None:
            self._angle, self._distance = float(answer[0]), float(answer[1])

    @property
    def angle(self):
        self._refresh()
        return self._angle

    @angle.setter
    def angle(self, value):
        self._refresh()
        self._angle = float(value)
        _set_through_owner(self, "panning", Panning(self._angle, self._distance))

    @property
    def distance(self):
        self._refresh()
        return self._distance

    @distance.setter
    def distance(self, value):
        self._refresh()
        self._distance = float(value)
        _set_through_owner(self, "panning", Panning(self._angle, self._distance))

    def __repr__(self):
        return "Panning(angle=%g, distance=%g)" % (self.angle, self.distance)


class TimeSignature:
    """A time signature: beats per bar and the note value of a beat (4 for a quarter note)."""

    def __init__(self, beats=4, beat_unit=4):
        self.beats = int(beats)
        self.beat_unit = int(beat_unit)

    def __repr__(self):
        return "TimeSignature(beats=%d, beat_unit=%d)" % (self.beats, self.beat_unit)


class Key:
    """A key signature: major (mode 1) or minor (mode 0) with a number of sharps (sharp true) or flats."""

    _MAJOR = ("Gb", "Db", "Ab", "Eb", "Bb", "F", "C", "G", "D", "A", "E", "B", "F#", "C#")
    _MINOR = ("Eb", "Bb", "F", "C", "G", "D", "A", "E", "B", "F#", "C#", "G#", "D#", "A#")

    def __init__(self, mode=1, sharp=1, count=0):
        self.major = bool(mode)
        self.sharps = int(count) if sharp else 0
        self.flats = 0 if sharp else int(count)

    @property
    def signature(self):
        """Sharps as a positive number, flats as a negative one."""
        return self.sharps - self.flats

    @property
    def name(self):
        names = Key._MAJOR if self.major else Key._MINOR
        index = self.signature + 6
        tonic = names[index] if 0 <= index < len(names) else "?"
        return tonic + (" major" if self.major else " minor")

    def __repr__(self):
        return "Key(%s)" % self.name


class Channel(int):
    """One side of a stereo phase pair: CHANNEL_LEFT (0) or CHANNEL_RIGHT (1)."""

    def __repr__(self):
        return "CHANNEL_RIGHT" if self else "CHANNEL_LEFT"


CHANNEL_LEFT = Channel(0)
CHANNEL_RIGHT = Channel(1)


class Phase:
    """The stereo phases of one layer slice in degrees, read from and written to the slice it was made
    with."""

    def __init__(self, owner):
        self._owner = owner

    @property
    def left(self):
        return self._owner._get_phase(CHANNEL_LEFT)

    @left.setter
    def left(self, degrees):
        self._owner._set_phase(CHANNEL_LEFT, float(degrees))

    @property
    def right(self):
        return self._owner._get_phase(CHANNEL_RIGHT)

    @right.setter
    def right(self, degrees):
        self._owner._set_phase(CHANNEL_RIGHT, float(degrees))

    def __repr__(self):
        return "Phase(left=%g, right=%g)" % (self.left, self.right)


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
    """One harmonic of a slice handed to an effect function: its pitch (a Pitch, or None when the
    function is not given frequencies) and its volume (a Volume). Setting either to None leaves that
    value of the harmonic as it was."""

    def __init__(self, pitch, volume):
        self.pitch = pitch
        self.volume = volume

    def __repr__(self):
        return "SimpleHarmonic(pitch=%r, volume=%r)" % (self.pitch, self.volume)


class SimpleSlice:
    """One slice of a note handed to an effect function: its pitch and formant pitch (Pitch), volume
    (Volume), panning (Panning) and list of SimpleHarmonic, each None when the mix does not take it in.
    The function changes the values in place; a value set to None is left as it was, and a harmonics
    list made shorter drops the harmonics past its end."""

    def __init__(self, pitch, formant_pitch, volume, panning, harmonics):
        self.pitch = pitch
        self.formant_pitch = formant_pitch
        self.volume = volume
        self.panning = panning
        self.harmonics = harmonics

    def __repr__(self):
        return "SimpleSlice(pitch=%r, formant_pitch=%r, volume=%r, panning=%r, harmonics=%r)" % (
            self.pitch, self.formant_pitch, self.volume, self.panning, self.harmonics)


# ---------------------------------------------------------------------------------------------
# FepScripts: their folder, the module of a re-import, tracebacks.


def _scripts_folder():
    """The user's FepScripts folder: the search-path entry the application added for it."""
    for entry in sys.path:
        if os.path.basename(os.path.normpath(entry)) == "FepScripts":
            return os.path.normpath(entry)
    return ""


def _script_name_of_file(path):
    """The name of the FepScript whose folder holds path, or "" when it lies elsewhere."""
    folder = _scripts_folder()
    if not folder or not path:
        return ""
    path = os.path.normpath(path)
    if not path.startswith(folder + os.sep):
        return ""
    return path[len(folder) + 1:].split(os.sep, 1)[0]


def _fepscript_folder():
    """The folder of the FepScript whose code runs (the innermost such frame), or ""."""
    frame = sys._getframe(1)
    while frame is not None:
        name = _script_name_of_file(frame.f_code.co_filename)
        if name:
            return os.path.join(_scripts_folder(), name)
        frame = frame.f_back
    return ""


def _traceback_scriptname(traceback):
    """The name of the FepScript of the innermost frame of the traceback that lies in one, or ""."""
    name = ""
    while traceback is not None:
        found = _script_name_of_file(traceback.tb_frame.f_code.co_filename)
        if found:
            name = found
        traceback = traceback.tb_next
    return name


def _function_scriptname(function):
    """The name of the FepScript whose "<name>.run" module defines function (a bound method counts
    for its function), or None."""
    function = getattr(function, "__func__", function)
    module = getattr(function, "__module__", None)
    if not isinstance(module, str) or not module.endswith(".run") or len(module) <= 4:
        return None
    return module[:-4]


def _wipe_module(module):
    """Empties a FepScript's module before it is imported again, so no old name survives and the
    source is compiled afresh (a run.py changed within the same second keeps its size and time)."""
    import importlib
    import importlib.util

    for key in list(vars(module)):
        if not (key.startswith("__") and key.endswith("__")):
            delattr(module, key)
    source = getattr(module, "__file__", None)
    if source:
        try:
            os.remove(importlib.util.cache_from_source(source))
        except (OSError, NotImplementedError, ValueError):
            pass
    importlib.invalidate_caches()


def _insert_magic_into_module(module):
    """Gives a FepScript's module the names every script may use without importing them."""
    name = module.__name__.rpartition(".")[0]
    module.FEPSCRIPT_NAME = name
    module.FEPSCRIPT_FOLDER = os.path.join(_scripts_folder(), name) if _scripts_folder() else ""


# ---------------------------------------------------------------------------------------------
# Completion.


def _create_jedi_environment():
    """The completion environment: the running interpreter, or None without the completion engine."""
    try:
        import jedi
    except ImportError:
        return None
    try:
        return jedi.InterpreterEnvironment()
    except Exception:
        return None


def _call_items(completion):
    """A completion as the editor lists it. A callable whose parameters can all be named lists them
    as placeholders, each ending in "=" when required and in "\u2248" when it has a default; one with
    positional-only or variable parameters ends in "(\u2026)", for arguments written freely."""
    text = completion.name
    if completion.type in ("function", "class"):
        try:
            signatures = completion.get_signatures()
        except Exception:
            signatures = []
        if signatures:
            params = [p for p in signatures[0].params if p.name != "self"]
            free = any(p.kind.name in ("VAR_POSITIONAL", "VAR_KEYWORD", "POSITIONAL_ONLY") for p in params)
            if free:
                text += "(\u2026)"
            else:
                text += "(" + ", ".join(p.name + ("\u2248" if "=" in p.to_string() else "=") for p in params) + ")"
    return text


def _autocompletions(environment, text, line, column):
    """(characters before the caret that a completion replaces, completion list, full names)."""
    import jedi

    if environment is not None:
        script = jedi.Script(text, environment=environment)
    else:
        script = jedi.Script(text)
    completions = script.complete(line, column)
    replace = 0
    items = []
    names = []
    for completion in completions:
        replace = len(completion.name) - len(completion.complete)
        items.append(_call_items(completion))
        names.append(completion.full_name or completion.name)
    return (replace, "\x01".join(items), "\x01".join(names))


# ---------------------------------------------------------------------------------------------
# External programs. Programs start from argument lists, never a shell, and every file name is
# given with ffmpeg's "file:" protocol, so a name beginning "-" stays a file.

_DEBIAN_FFMPEG = "/usr/bin/ffmpeg"


def _program(path, fallback):
    """The named program when it is an executable file, else the system's copy."""
    if path and os.path.isfile(path) and os.access(path, os.X_OK):
        return path
    return fallback


def _file_argument(path):
    return "file:" + os.fspath(path)


def _run(arguments):
    completed = subprocess.run(arguments, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, check=False)
    if completed.returncode != 0:
        message = completed.stderr.decode("utf-8", "replace").strip().splitlines()
        raise RuntimeError("%s failed: %s" % (os.path.basename(arguments[0]), message[-1] if message else
                                              "exit status %d" % completed.returncode))


def _convert_mp3_to_wave(ffmpeg, source, destination):
    """Decodes source into a 16-bit wave file at destination."""
    _run([_program(ffmpeg, _DEBIAN_FFMPEG), "-nostdin", "-loglevel", "error", "-y", "-i",
          _file_argument(source), "-acodec", "pcm_s16le", _file_argument(destination)])


def _convert_sample_rate(ffmpeg, source, destination, codec, sample_rate, sample_format, overwrite):
    """Writes source at destination with the codec, sample rate and sample format given."""
    arguments = [_program(ffmpeg, _DEBIAN_FFMPEG), "-nostdin", "-loglevel", "error", "-y" if overwrite else "-n",
                 "-i", _file_argument(source), "-acodec", codec, "-ar", str(int(sample_rate))]
    if sample_format:
        arguments += ["-sample_fmt", sample_format]
    _run(arguments + [_file_argument(destination)])


def _save_stems(mp4box, media, names, colours, metadata, output):
    """Builds the stem container at output: the mix and four stems as audio tracks, their names and
    colours in the metadata file. ffmpeg stands in for MP4Box when that is not beside the program."""
    with open(metadata, "w", encoding="utf-8") as file:
        json.dump({"version": 1, "mastering_dsp": {},
                   "stems": [{"name": n, "color": c} for n, c in zip(names, colours)]}, file)
    program = _program(mp4box, None)
    if program is not None:
        arguments = [program, "-new"]
        for index, path in enumerate(media):
            arguments += ["-add", "%s#trackID=1:name=%s" % (path, "Mix" if index == 0 else names[index - 1])]
        arguments += ["-udta", "0:type=stem:src=" + metadata, output]
        _run(arguments)
        return
    arguments = [_DEBIAN_FFMPEG, "-nostdin", "-loglevel", "error", "-y"]
    for path in media:
        arguments += ["-i", _file_argument(path)]
    for index in range(len(media)):
        arguments += ["-map", "%d:a" % index]
    arguments += ["-c", "copy"]
    for index, name in enumerate(["Mix"] + list(names)):
        arguments += ["-metadata:s:a:%d" % index, "title=" + name]
    arguments += ["-f", "mp4", _file_argument(output)]
    _run(arguments)


# ---------------------------------------------------------------------------------------------
# The separation program: one watched child at a time; its progress goes back through
# quendal._update_separate_progress (0..99 on the way, 100 when done, -1 when it failed).

_PROGRESS = re.compile(rb"(\d{1,3})\s*%")
_separation = {"process": None, "cancelled": False}
_separation_lock = threading.Lock()


def _report_progress(value):
    try:
        quendal._update_separate_progress(value)
    except Exception:
        pass


def _watch_separation(process, log_path):
    failed = True
    try:
        with open(log_path, "ab") as log:
            for line in iter(process.stdout.readline, b""):
                log.write(line)
                log.flush()
                match = _PROGRESS.search(line)
                if match:
                    _report_progress(min(int(match.group(1)), 99))
        failed = process.wait() != 0
    except Exception:
        failed = True
    finally:
        process.stdout.close()
    with _separation_lock:
        cancelled = _separation["cancelled"]
        if _separation["process"] is process:
            _separation["process"] = None
    _report_progress(-1 if failed or cancelled else 100)


def _separate_start(a, b, arguments, app_folder, numba_folder, log_path):
    """Starts the separation program (the argument list, its first item the program) as a watched
    child; returns its job number, 0 when it could not start."""
    environment = dict(os.environ)
    environment["NUMBA_CACHE_DIR"] = numba_folder
    environment["KORVO_APP_FOLDER"] = app_folder
    with _separation_lock:
        if _separation["process"] is not None:
            return 0
        try:
            process = subprocess.Popen([os.fspath(item) for item in arguments], stdin=subprocess.DEVNULL,
                                       stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=environment)
        except OSError as error:
            with open(log_path, "a", encoding="utf-8") as log:
                log.write("The separation could not start: %s\n" % error)
            return 0
        _separation["process"] = process
        _separation["cancelled"] = False
    threading.Thread(target=_watch_separation, args=(process, log_path), daemon=True).start()
    return process.pid


def _cancel_separation():
    """Stops a running separation; the watcher then reports it failed."""
    with _separation_lock:
        process = _separation["process"]
        _separation["cancelled"] = True
    if process is not None and process.poll() is None:
        process.terminate()


def _mps_available():
    """Linux has no such GPU back end."""
    return False


def _reset_vst_callback():
    """Nothing is kept between instrument imports."""


# ---------------------------------------------------------------------------------------------
# Tk.


def _window_has_focus(window):
    try:
        focused = window.focus_displayof()
    except Exception:
        return False
    return focused is not None and str(focused).startswith(str(window))


def _ttk_style_init():
    """Gives the scripts' ttk widgets the application's theme when one is available."""
    try:
        from tkinter import ttk

        style = ttk.Style()
        if "clam" in style.theme_names():
            style.theme_use("clam")
    except Exception:
        pass


class Window(tkinter.Toplevel):
    """A FepScript's own window: a toplevel of the application's Tk root, titled with the script's name,
    whose widgets go into its `content` frame. The application places, docks, hides and restores it
    with the main window (sides: its anchors, letters of "NSEWT")."""

    def __init__(self, title=None, sides="", *, quendal_tk, quendal_script_name, **options):
        super().__init__(quendal_tk, **options)
        self.quendal_script_name = quendal_script_name
        self.title(title if title else quendal_script_name)
        self.content = tkinter.Frame(self)
        self.content.pack(fill="both", expand=True)
        self.update_idletasks()
        self.bind("<Destroy>", quendal._close_handler, "+")
        quendal._add_window("%x" % self.winfo_id(), sides, False, self)


# The formats of SliceRange.volume_table: one of the three kinds, optionally with ADJUSTED for the
# note as it sounds with its effects.
AMPLITUDE = 0
DB = 1
LOUDNESS = 2
ADJUSTED = 256


# The file types and options of Fep.export.
FEP = 0
WAV16, WAV24, WAV32 = 100, 101, 102
FLAC16, FLAC32 = 200, 201
OGG32 = 300
MP3 = 400
MIDI, MIDINOTES = 500, 501
STEM = 600
MOV, MP4, M4V = 700, 701, 702
EXPORT_OPTION_SEPARATE_LAYERS = 1
EXPORT_OPTION_SEPARATE_STEMS = 2


# The two kinds of a script's toolbar menu: picking an item selects it, or runs its command.
MENU_SELECT_MODE = 0
MENU_RUN_COMMAND = 1


def _pop_up(application, duration, message):
    """Shows message in a small borderless window over the screen's upper middle for duration seconds."""
    import tkinter

    root = tkinter._default_root
    if root is None:
        raise RuntimeError("Tk is not running")
    window = tkinter.Toplevel(root)
    window.overrideredirect(True)
    try:
        window.attributes("-topmost", True)
    except tkinter.TclError:
        pass
    tkinter.Label(window, text=str(message), padx=16, pady=10, relief="solid", borderwidth=1,
                  justify="left").pack()
    window.update_idletasks()
    left = (window.winfo_screenwidth() - window.winfo_reqwidth()) // 2
    top = (window.winfo_screenheight() - window.winfo_reqheight()) // 3
    window.geometry("+%d+%d" % (left, top))
    window.after(max(0, int(float(duration) * 1000.0)), window.destroy)


_tooltip = {"window": None}


def _hide_current_tooltip():
    window = _tooltip["window"]
    _tooltip["window"] = None
    if window is not None:
        try:
            window.withdraw()
        except Exception:
            pass


_ADDED = ("Pitch", "Volume", "Panning", "TimeSignature", "Key", "Phase", "Channel", "CHANNEL_LEFT", "CHANNEL_RIGHT", "midi_number", "frequency", "amplitude", "db", "panning", "SimpleHarmonic",
          "SimpleSlice", "_traceback_scriptname", "_function_scriptname",
          "_autocompletions", "_create_jedi_environment", "_separate_start", "_cancel_separation",
          "_save_stems", "_convert_sample_rate", "_convert_mp3_to_wave", "_reset_vst_callback",
          "_mps_available", "_window_has_focus", "_fepscript_folder", "_wipe_module",
          "_insert_magic_into_module", "_ttk_style_init", "_hide_current_tooltip", "_pop_up",
          "MENU_SELECT_MODE", "MENU_RUN_COMMAND", "AMPLITUDE", "DB", "LOUDNESS", "ADJUSTED", "Window",
          "FEP", "WAV16", "WAV24", "WAV32", "FLAC16", "FLAC32", "OGG32", "MP3", "MIDI", "MIDINOTES", "STEM",
          "MOV", "MP4", "M4V", "EXPORT_OPTION_SEPARATE_LAYERS", "EXPORT_OPTION_SEPARATE_STEMS")


def initialise():
    """Puts the library's classes and helper functions on the quendal module."""
    names = globals()
    for name in _ADDED:
        setattr(quendal, name, names[name])
