"""
Description: A window that greets you: a starting point for a FepScript with a window of its own
Category: Templates
Level: Beginner
Version: v1.0
"""
import tkinter


def fepscript():
    """Opens the script's window; the script keeps running while its window is open."""
    frame = korvo.add_tk_window(title="Hello")
    tkinter.Label(frame, text="Hello from your new FepScript").pack(padx=24, pady=24)
