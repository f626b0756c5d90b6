"""The scripting side's helper module, imported when the embedded interpreter starts.

The application calls initialise() once at start-up, _create_jedi_environment() for the completion
environment and _hide_current_tooltip() when it loses the front.
"""

# Interim: the helper functions of the script bridge, completion and tooltips come with them.


def initialise():
    """Prepares the helper module; nothing to prepare yet."""


def _create_jedi_environment():
    """The completion environment; none until completion exists."""
    return None


def _hide_current_tooltip():
    """Hides the tooltip shown for a script; none is shown yet."""
