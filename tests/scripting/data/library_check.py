"""Checks of the scripting side's library under the system's python3, with a fake quendal module
that records what the library reports. Run as: python3 library_check.py <library folder> <work folder>.
Prints one line per failed check and exits 1 when any failed."""

import os
import struct
import sys
import time
import types
import unittest
import wave

library_folder, work_folder = sys.argv[1], sys.argv[2]
del sys.argv[1:]

fake = types.ModuleType("quendal")
fake.progress = []
fake._update_separate_progress = fake.progress.append
sys.modules["quendal"] = fake
sys.path.insert(0, library_folder)

import quendal_additions  # noqa: E402

quendal_additions.initialise()


def write_tone(path):
    with wave.open(path, "wb") as file:
        file.setnchannels(1)
        file.setsampwidth(2)
        file.setframerate(8000)
        file.writeframes(b"".join(struct.pack("<h", (i % 40) * 500) for i in range(800)))


class Library(unittest.TestCase):
    def test_everything_the_application_calls_is_on_the_module(self):
        for name in ("_autocompletions", "_create_jedi_environment", "_separate_start", "_cancel_separation",
                     "_save_stems", "_convert_sample_rate", "_convert_mp3_to_wave", "_reset_vst_callback",
                     "_mps_available", "_window_has_focus", "_fepscript_folder", "_wipe_module",
                     "_insert_magic_into_module", "_ttk_style_init", "_hide_current_tooltip", "Pitch", "Volume",
                     "Panning", "midi_number", "frequency", "amplitude", "_traceback_scriptname", "panning",
                     "SimpleHarmonic", "SimpleSlice", "_function_scriptname", "_pop_up"):
            self.assertTrue(callable(getattr(fake, name, None)), name + " is missing on quendal")
        self.assertFalse(fake._mps_available())
        self.assertAlmostEqual(fake.midi_number(69).frequency, 440.0)
        self.assertAlmostEqual(fake.frequency(880.0).midi_number, 81.0)
        for hertz in (0.0, 261.6255653005986, 1234.5678):
            self.assertEqual(fake.frequency(hertz).frequency, hertz, "a frequency does not read back as given")

    def test_the_script_of_a_function_is_the_one_whose_run_module_defines_it(self):
        module = types.ModuleType("Echo Box.run")
        exec("def bound(event):\n    pass\nclass Handler:\n    def on(self, event):\n        pass\n", module.__dict__)
        cases = ((module.bound, "Echo Box"), (module.Handler().on, "Echo Box"), (len, None),
                 (lambda event: None, None), (print, None), (object(), None))
        for function, name in cases:
            self.assertEqual(fake._function_scriptname(function), name, repr(function))
        self.assertEqual((fake.MENU_SELECT_MODE, fake.MENU_RUN_COMMAND), (0, 1))
        self.assertEqual((fake.AMPLITUDE, fake.DB, fake.LOUDNESS, fake.ADJUSTED), (0, 1, 2, 256),
                         "the volume table formats are not the module's numbers")
        self.assertEqual((fake.CHANNEL_LEFT, fake.CHANNEL_RIGHT), (0, 1))
        self.assertIsInstance(fake.CHANNEL_RIGHT, fake.Channel)

    def test_a_phase_reads_and_writes_its_slice_by_channel(self):
        class Slice:
            def __init__(self):
                self.phases = [10.0, 20.0]

            def _get_phase(self, channel):
                return self.phases[channel]

            def _set_phase(self, channel, degrees):
                self.phases[channel] = degrees

        owner = Slice()
        phase = fake.Phase(owner)
        phase.right = 90
        self.assertEqual((phase.left, phase.right), (10.0, 90.0), "a phase set on the right changed the left")

    def test_completion_of_impor(self):
        environment = fake._create_jedi_environment()
        replace, items, names = fake._autocompletions(environment, "impor", 1, 5)
        self.assertEqual(replace, 5, "the completion does not replace the typed word")
        self.assertIn("import", items.split("\x01"))
        self.assertEqual(len(items.split("\x01")), len(names.split("\x01")), "items and names differ in number")

    def test_files_with_awkward_names_convert(self):
        for name in ("with space.wav", "it's \"quoted\".wav", "-leading dash.wav"):
            folder = os.path.join(work_folder, "convert")
            os.makedirs(folder, exist_ok=True)
            source = os.path.join(folder, name)
            write_tone(source)
            destination = os.path.join(folder, "out " + name)
            fake._convert_mp3_to_wave("/nonexistent/ffmpeg", source, destination)
            with wave.open(destination, "rb") as file:
                self.assertEqual(file.getsampwidth(), 2, name)
                self.assertGreater(file.getnframes(), 0, name)
            resampled = os.path.join(folder, "resampled " + name)
            fake._convert_sample_rate("", source, resampled, "pcm_s16le", 16000, "s16", True)
            with wave.open(resampled, "rb") as file:
                self.assertEqual(file.getframerate(), 16000, name)

    def test_a_failed_conversion_raises(self):
        with self.assertRaises(RuntimeError):
            fake._convert_mp3_to_wave("", os.path.join(work_folder, "missing.mp3"), os.path.join(work_folder, "x.wav"))

    def test_the_separator_reports_progress_done_and_failed(self):
        separator = os.path.join(work_folder, "separator.py")
        with open(separator, "w") as file:
            file.write("import sys\nprint('loading 50%', flush=True)\nsys.exit(int(sys.argv[1]))\n")
        log = os.path.join(work_folder, "preseparation.log")
        for code, last in ((0, 100), (3, -1)):
            del fake.progress[:]
            job = fake._separate_start(0, 1, [sys.executable, separator, str(code)], work_folder,
                                       os.path.join(work_folder, "numba"), log)
            self.assertGreater(job, 0, "the separator did not start")
            for _ in range(500):
                if fake.progress and fake.progress[-1] in (100, -1):
                    break
                time.sleep(0.01)
            self.assertEqual(fake.progress, [50, last], "exit status %d" % code)
        with open(log) as file:
            self.assertIn("loading 50%", file.read())


result = unittest.main(exit=False, verbosity=0).result
for test, trace in result.failures + result.errors:
    print("%s: %s" % (test.id(), trace.strip().splitlines()[-1]))
sys.exit(0 if result.wasSuccessful() else 1)
