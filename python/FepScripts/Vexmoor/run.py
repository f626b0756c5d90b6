"""
Description: The tool panel of the editor's tools
Category: Tools
Level: Beginner
Version: v1.0
"""


def fepscript():
    """Opens the tool panel; it has no items yet, so the script ends at once."""
