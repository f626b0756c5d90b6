"""
Description: Turns the notes of a VST3 instrument into sounds of the Sound Palette
Category: Sounds
Level: Beginner
Version: v1.0
"""
import tkinter
from tkinter import filedialog, ttk

# The fepping settings a rendering can be fepped with, by their ids.
SETTINGS = [("Standard", 0), ("Setting ff00", 0xFF00), ("Setting ff01", 0xFF01), ("Setting ff02", 0xFF02),
            ("Setting ff03", 0xFF03), ("Setting ff05", 0xFF05), ("Setting ff06", 0xFF06), ("Setting 1", 1)]


def _number(variable, lowest, highest):
    """The variable's whole number, or None when it is no number within [lowest, highest]."""
    try:
        value = int(variable.get())
    except (ValueError, tkinter.TclError):
        return None
    return value if lowest <= value <= highest else None


def fepscript():
    """Opens the import window: choose and load the plug-in, set it up in its own window, then import."""
    frame = korvo.add_tk_window(title="Import VST Instrument")
    plugin = tkinter.StringVar()
    name = tkinter.StringVar(value="Instrument")
    lowest = tkinter.StringVar(value="36")
    highest = tkinter.StringVar(value="84")
    step = tkinter.StringVar(value="12")
    setting = tkinter.StringVar(value=SETTINGS[0][0])
    status = tkinter.StringVar(value="Choose a VST3 instrument (a .vst3 folder) and load it.")

    def choose():
        folder = filedialog.askdirectory(parent=frame, title="Choose the VST3 instrument (.vst3)")
        if folder:
            plugin.set(folder)

    def load():
        if not plugin.get():
            status.set("Choose a VST3 instrument first.")
        elif korvo.init_vst_instrument(plugin.get()):
            status.set("Set the instrument up in its window, then import its notes.")
        else:
            status.set("The instrument could not be loaded.")

    def import_notes():
        numbers = (_number(lowest, 24, 97), _number(highest, 24, 97), _number(step, 1, 12))
        if None in numbers:
            status.set("The pitches lie between 24 and 97 and the step between 1 and 12.")
            return
        chosen = dict(SETTINGS).get(setting.get(), 0)
        if korvo.import_vst_instrument(name.get(), numbers[0], numbers[1], numbers[2], chosen):
            status.set("The notes were rendered; they become sounds once they are fepped.")
        else:
            status.set("The notes could not be rendered (is the instrument still loaded?).")

    rows = [("Instrument plug-in", ttk.Entry(frame, textvariable=plugin, width=40)),
            ("Sound name", ttk.Entry(frame, textvariable=name, width=24)),
            ("Lowest pitch", ttk.Spinbox(frame, from_=24, to=97, textvariable=lowest, width=6)),
            ("Highest pitch", ttk.Spinbox(frame, from_=24, to=97, textvariable=highest, width=6)),
            ("Pitch step", ttk.Spinbox(frame, from_=1, to=12, textvariable=step, width=6)),
            ("Fepping setting", ttk.Combobox(frame, textvariable=setting, state="readonly",
                                             values=[label for label, _ in SETTINGS]))]
    for row, (label, widget) in enumerate(rows):
        ttk.Label(frame, text=label).grid(row=row, column=0, sticky="w", padx=8, pady=3)
        widget.grid(row=row, column=1, sticky="we", padx=8, pady=3)
    ttk.Button(frame, text="Choose...", command=choose).grid(row=0, column=2, padx=8)
    buttons = ttk.Frame(frame)
    buttons.grid(row=len(rows), column=0, columnspan=3, pady=8)
    ttk.Button(buttons, text="Load", command=load).pack(side="left", padx=4)
    ttk.Button(buttons, text="Import", command=import_notes).pack(side="left", padx=4)
    ttk.Button(buttons, text="Drop instrument", command=korvo.reset_vst_instrument).pack(side="left", padx=4)
    ttk.Label(frame, textvariable=status, wraplength=360).grid(row=len(rows) + 1, column=0, columnspan=3,
                                                               padx=8, pady=6, sticky="w")
