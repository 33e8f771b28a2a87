// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "help.h"

namespace vestrelctl {
namespace {

constexpr char exitStatuses[] = R"(
Exit statuses:
  0    success
  1    refused by the addon with a code: a stale focus number, no usable
       field, a paced job running, nothing undoable, the panel occupied, or
       a paced job that ended early (status 2, 3 or 5)
  2    invalid arguments: a usage error, or InvalidArgs from the addon
  3    access denied, or vestrel.Vestrel held by another program
  4    no session bus, fcitx5 or its vestrel addon not running, a bus
       failure, or any other failure
  130  interrupted (Ctrl-C, SIGTERM) while a paced job was still running
Every failure is told in one line on standard error.
)";

constexpr char programHelp[] =
    R"(Usage: vestrelctl COMMAND [OPTIONS] [ARGUMENTS]

Talks to the vestrel addon of Fcitx5 the way a companion application does:
object /vestrel/Input, interface vestrel.Input1, on the bus name
org.fcitx.Fcitx5 of the session bus (DBUS_SESSION_BUS_ADDRESS). For as long
as it runs it owns vestrel.Vestrel, the name the addon answers to, so no
other companion may run at the same time; when it exits the addon forgets
it and takes down any cue it showed.

Commands:
  context                    the focused field: focus number, reachable,
                             kinds, program, frontend, position before the
                             cursor
  around                     the text just before and after the cursor
  commit [TEXT|-]            put TEXT (or standard input) into the field,
                             at once or paced in chunks
  undo-check                 whether the last insertion can be taken back
  undo INSERTED REPLACEMENT  take the last insertion back, put REPLACEMENT
                             in its place
  cue UP [PRE [DOWN]]        show a cue in the input panel and hold it
  cue-off                    take a cue of this owner down
  watch                      print the Focus and Committed signals
  help [COMMAND]             this text, or the help of a command

Options of every command except help:
  --json       one JSON object per result on standard output
  -h, --help   the help of the command, e.g. vestrelctl commit --help
)";

constexpr char contextHelp[] = R"(Usage: vestrelctl context [--json]

Asks the addon about the field that has focus (the Context method):
  focus      the current focus number, which commit and undo quote back
  reachable  yes when a field has focus and the input method is on there
  kinds      e.g. password, terminal, email, phone; (none) for a plain field
  program    the application, as its frontend names it
  frontend   the framework frontend behind the field, e.g. dbus
  position   what stands before the cursor: unknown, start, newline, space
             or text
When no field is reachable the focus number is still current and the rest
is empty.
)";

constexpr char aroundHelp[] = R"(Usage: vestrelctl around [--json]

Asks the addon how the text looks at the cursor (the Around method):
  focus   the current focus number
  before  unknown, none, open or sentence
  after   unknown, none, text or word
A secret field (password) always gives unknown twice.
)";

constexpr char commitHelp[] =
    R"(Usage: vestrelctl commit [--focus N] [--chunk N [--pause MS]] [--json] [TEXT|-]

Puts TEXT into the field that has focus (the Commit method). With no TEXT,
or with "-", the text is standard input read to its end, byte for byte, a
final newline included (printf '%s' or echo -n leave it out). Put "--" before
a TEXT that begins with "-".

  --focus N   the focus number the text is meant for; by default the current
              one, from context. A number that is no longer current is
              refused, so the text never lands in a field it was not meant for.
  --chunk N   paced: about N code points at a time, never cut inside a
              combining or emoji sequence;
              0 (the default) puts the whole text in at once
  --pause MS  milliseconds between chunks, 10 to 10000 (default 100); only
              with --chunk. A job may last at most 60 s.

A paced job draws its progress on standard error as the addon's Committed
signals arrive, and vestrelctl waits for the job's end. If it is interrupted
the job ends as vestrelctl leaves the bus: the addon stops the job of an
owner that has gone.

Output: the reply code and its meaning, the job number (0 when not paced),
for a paced job its final status, and the code points delivered out of the
total.
)";

constexpr char undoCheckHelp[] =
    R"(Usage: vestrelctl undo-check [--focus N] [--json]

Asks whether the last insertion can still be taken back (the UndoCheck
method). Only a text committed in one piece into an application the addon
knows to report its text faithfully can be; the application must have
reported the text in place since, and nothing may have been typed, reset or
focused away. The insertion is bound to the focus number, not to the owner,
so commit and undo-check may be two runs of vestrelctl.

  --focus N   the focus number of the insertion; by default the current one

Exits 0 when the insertion can be taken back, 1 with the reason otherwise.
)";

constexpr char undoHelp[] =
    R"(Usage: vestrelctl undo [--focus N] [--json] INSERTED REPLACEMENT

Takes the last insertion back and puts REPLACEMENT in its place (the Undo
method): the addon deletes the inserted code points before the cursor and
commits REPLACEMENT. INSERTED must be exactly the text that went in. As with
undo-check, the insertion is bound to the focus number, so commit then undo
in two runs of vestrelctl works.

  --focus N   the focus number of the insertion; by default the current one
)";

constexpr char cueHelp[] =
    R"(Usage: vestrelctl cue [--hold MS] [--json] UP [PRE [DOWN]]

Shows a cue in the input panel of the focused field (the Cue method): UP in
the upper auxiliary line, PRE as preedit, DOWN in the lower auxiliary line.
Give "" for a part to leave it empty; UP and PRE may not both be empty. Each
part is one line of at most 200 code points.

The addon takes a cue down as soon as the owner of vestrel.Vestrel changes,
and vestrelctl gives the name up when it exits. So after showing the cue it
keeps running, holding the name:

  --hold MS   how long to hold the name after showing the cue, in
              milliseconds (default 3000, the cue's own lifetime in the
              addon). 0 exits at once, and the cue goes with it.

Ctrl-C ends the hold early.
)";

constexpr char cueOffHelp[] = R"(Usage: vestrelctl cue-off [--json]

Takes a cue down (the CueOff method); the reply is always 0. A cue shown by
an earlier owner, an earlier run of vestrelctl included, is already gone by
the time this run owns vestrel.Vestrel, so this only exercises the method.
)";

constexpr char watchHelp[] =
    R"(Usage: vestrelctl watch [--count N] [--seconds S] [--json]

Prints every Focus and Committed signal the addon sends, one line each,
stamped with the local time of its arrival, until interrupted (Ctrl-C), or
until N signals or S seconds, whichever comes first. The addon sends both
signals to the owner of vestrel.Vestrel alone, so watch sees the Committed
signals of a paced job only when that job was left running by an earlier
owner, e.g. an interrupted vestrelctl commit.

  Focus      focus=NUMBER live=yes|no: a new focus situation, or the field
             taken out of reach
  Committed  job=JOB status=S (meaning) delivered=D/TOTAL

  --count N    stop after N signals
  --seconds S  stop after S seconds (fractions allowed)
)";

const char *commandHelp(Command command) {
    switch (command) {
    case Command::help:
        break;
    case Command::context:
        return contextHelp;
    case Command::around:
        return aroundHelp;
    case Command::commit:
        return commitHelp;
    case Command::undoCheck:
        return undoCheckHelp;
    case Command::undo:
        return undoHelp;
    case Command::cue:
        return cueHelp;
    case Command::cueOff:
        return cueOffHelp;
    case Command::watch:
        return watchHelp;
    }
    return programHelp;
}

} // namespace

std::string helpText(std::optional<Command> command) {
    return std::string(command ? commandHelp(*command) : programHelp) +
           exitStatuses;
}

} // namespace vestrelctl
