"""
Description: An empty FepScript to write from scratch
Category: Templates
Level: Beginner
Version: v1.0
"""


def fepscript():
    """Runs when the script starts; the script ends when this returns and nothing else keeps it open."""
