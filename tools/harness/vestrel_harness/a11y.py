# SPDX-FileCopyrightText: 2026 The vestrel developers
# SPDX-License-Identifier: LGPL-2.1-or-later
"""A private accessibility bus for a session, and the text of an
application's focused field read over it (AT-SPI), with no key pressed:
a read-back that leaves the field's input context alone."""

import json
import os
import shutil
import subprocess

from .busdaemon import start_bus
from .gtkapp import DEBIAN_PYTHON
from .processes import CannotRun
from .waiting import wait_until

_HERE = os.path.dirname(os.path.abspath(__file__))
_REGISTRY = "/usr/libexec/at-spi2-registryd"


def start_a11y_bus(session):
    """Starts a bus of its own and AT-SPI's registry on it as children of
    ``session``; returns the bus address, for AT_SPI_BUS_ADDRESS. Both
    the applications' toolkits and the reader find the bus by it."""
    if not os.access(_REGISTRY, os.X_OK):
        raise CannotRun("at-spi2-core is not installed")
    workdir = os.path.join(session.workdir, "a11y")
    os.makedirs(workdir, exist_ok=True)
    env = session.app_env()
    bus, address = start_bus(workdir, env)
    session.keep(bus)
    session.spawn([_REGISTRY], env=dict(env, AT_SPI_BUS_ADDRESS=address),
                  log_path=os.path.join(workdir, "registryd.log"))
    return address


class TextReader:
    """The whole text of the focused editable field of the application of
    a PID, asked of ``atspi_text.py`` running in the session. Each
    question carries a number that its answer repeats: an answer that
    comes after its question was given up is not taken for a later one's."""

    def __init__(self, session, a11y_address):
        if not shutil.which(DEBIAN_PYTHON):
            raise CannotRun(f"{DEBIAN_PYTHON} is not installed")
        self._child = session.spawn(
            [DEBIAN_PYTHON, os.path.join(_HERE, "atspi_text.py")],
            env=session.app_env(AT_SPI_BUS_ADDRESS=a11y_address),
            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
            log_path=os.path.join(session.workdir, "atspi_text.log"))
        self._asked = 0
        self._answers = {}
        self._child.watch_lines(self._on_line)

    def _on_line(self, line):
        answer = json.loads(line)
        self._answers[answer["question"]] = answer

    def read(self, pid, timeout=10.0):
        """The field's text; raises LookupError when the application has
        no focused text field (yet) or does not answer."""
        self._asked += 1
        question = self._asked
        stdin = self._child.process.stdin
        stdin.write(b"%d %d\n" % (question, pid))
        stdin.flush()
        try:
            answer = wait_until(lambda: self._answers.pop(question, None),
                                timeout, "an answer over AT-SPI")
        except TimeoutError as error:
            raise LookupError(str(error)) from error
        if "error" in answer:
            raise LookupError(answer["error"])
        return answer["text"]
