// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "help.h"

namespace vestrelctl {
namespace {

// Holds the help texts of vestrelctl as raw string constants and puts together the one that was
// asked for. helpText takes an optional command, gets its text from commandHelp or falls back to
// the general one, and appends the exit statuses in either case. There is no state and no output
// here; the caller receives a string to print. The texts repeat facts that live in code, such as
// the ExitStatus numbers and the keys format.cpp prints. Nothing ties the two together at build
// time, so a change to one side has to be carried over by hand.
constexpr char exitStatuses[] = R"(
Exit statuses:
  0    success
  1    refused by the addon with a code: a stale focus number, no usable
       field, a paced job running, nothing undoable, the panel occupied, or
       a paced job that ended early (status 2, 3 or 5), keys that the
       field's route cannot carry; for type, not every code point arrived;
       for doctor, a check failed
  2    invalid arguments: a usage error, or InvalidArgs from the addon
  3    access denied, or vestrel.Vestrel held by another program
  4    no session bus, fcitx5 or its vestrel addon not running, a bus
       failure, or any other failure
  130  interrupted (Ctrl-C, SIGTERM) while a paced job was still running,
       while type was typing (with --lines: before its input ended), while
       a batch of serve was half made, or while output waited for a reader
       that took no more; otherwise an interrupted cue hold, watch or
       serve exits 0
Every failure is told in one line on standard error.
)";

// Serves as the answer when no command is given and for the help command itself. Spaces and line
// breaks in a raw literal are printed as typed, so the columns are aligned by hand. A new command
// needs a line here as well as its own constant and a case in commandHelp. The typer names
// (xdotool, wtype, ydotool, dotool) are listed here but have no case there. The commands that take
// --json are the ones whose results go through the formatters in format.cpp.
constexpr char programHelp[] =
    R"(Usage: vestrelctl COMMAND [OPTIONS] [ARGUMENTS]

Talks to the vestrel addon of Fcitx5 the way a companion application does:
object /vestrel/Input, interface vestrel.Input1, on the bus name
org.fcitx.Fcitx5 of the session bus (DBUS_SESSION_BUS_ADDRESS). For as long
as it runs it owns vestrel.Vestrel, the name the addon answers to, so no
other companion may run at the same time; when it exits the addon forgets
it, ends a paced job it started and takes down any cue it showed. Only
vestrelctl's own typing takes turns: type --lines, serve and a dotool
session lend the name to a type or typer run meanwhile, and carry on
when it is back.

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
  key CHORD...               press keys in the field: Return, Tab,
                             BackSpace, ctrl+v...
  watch                      print the Focus signals
  type [TEXT...|-]           type TEXT into the field, in place of
                             xdotool type or wtype; --lines for a stream
  xdotool|wtype|ydotool|dotool ARGUMENTS...
                             that typer's command line, keys included;
                             the same as running a link by that name
  serve                      JSON-RPC 2.0 on standard input and output,
                             for programs in any language
  doctor                     check the session: bus, fcitx5, the addon,
                             the IM variables, the programs fcitx5
                             serves, the focused field
  help [COMMAND]             this text, or the help of a command

Options of every command except help, type, serve and doctor:
  --json       one JSON object per result on standard output
Of every command:
  -h, --help   the help of the command, e.g. vestrelctl commit --help
)";

// Names the same keys in the same order as formatContext prints them. The "(none)" is what its
// text form writes for an empty list; with --json the list simply stays empty. The kinds password
// and sensitive are also the exact words secretKinds compares with, so a renamed kind has to
// change in both places, or lengths would be told for a secret field.
constexpr char contextHelp[] = R"(Usage: vestrelctl context [--json]

Asks the addon about the field that has focus (the Context method):
  focus      the current focus number, which commit and undo quote back
  reachable  yes when a field has focus and the input method is on there
  kinds      e.g. password, sensitive, email, url, number, phone,
             multiline; (none) for a plain field. No route reports
             terminal: tell a terminal by its program
  program    the application, as its frontend names it
  frontend   the framework frontend behind the field, e.g. dbus
  position   what stands before the cursor: unknown, start, newline, space
             or text
When no field is reachable the focus number is still current and the rest
is empty.
)";

// formatAround passes both words on as they came, without a table or a check. A new word from the
// addon would therefore show up in the output with no change to format.cpp, and this list is the
// place that has to learn it.
constexpr char aroundHelp[] = R"(Usage: vestrelctl around [--json]

Asks the addon how the text looks at the cursor (the Around method):
  focus   the current focus number
  before  unknown, none, open or sentence
  after   unknown, none, text or word
A secret field (password) always gives unknown twice.
)";

// The literal contains "%s", so the help has to be printed as data and not handed to printf as a
// format. The limits work together: at the default pause of 100 ms, 60 s leaves room for about 600
// chunks, so --chunk 10 reaches about 6000 code points, while a pause of 10000 ms leaves about 6
// chunks. The output paragraph describes formatCommit: the status appears only when the outcome
// has one, and the lengths are shown as a fraction such as "5/8".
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
total; in a password or sensitive field no length at all, as in the
addon's log.
)";

// Two kinds of number meet in this text. The 2 and the 6 are reply codes, which formatUndoCheck
// prints with their meaning, while the last line speaks of the exit status. A program outside the
// table thus prints code 2 and exits with 1 (refused), not with 2, which stands for invalid
// arguments. The list of programs repeats a table the addon keeps, so it has to follow that table.
constexpr char undoCheckHelp[] =
    R"(Usage: vestrelctl undo-check [--focus N] [--json]

Asks whether the last insertion can still be taken back (the UndoCheck
method). Only a text committed in one piece into a program of the addon's
undo table, whose fields report their text faithfully, can be: under X11
xed, gedit and Telegram Desktop, on Wayland (through the
toolkit's module) xed, gedit, Kate and Telegram Desktop; any other program
answers 2. The field must have
reported the text in place since (until it does the answer is 6: ask
again), within 60 s of the insertion, and nothing may have been typed,
reset or focused away. The insertion is bound to the focus number, not to
the owner, so commit and undo-check may be two runs of vestrelctl.

  --focus N   the focus number of the insertion; by default the current one

Exits 0 when the insertion can be taken back, 1 with the reason otherwise.
)";

// "Exactly" includes the final newline: commit keeps it when it reads standard input, so a text
// piped in with echo has to be given here with that newline too. The output has the same fields as
// undo-check, since both go through undoResult, but the meanings of the codes come from a
// different table.
constexpr char undoHelp[] =
    R"(Usage: vestrelctl undo [--focus N] [--json] INSERTED REPLACEMENT

Takes the last insertion back and puts REPLACEMENT in its place (the Undo
method): the addon deletes the inserted code points before the cursor and
commits REPLACEMENT. INSERTED must be exactly the text that went in. As with
undo-check, the insertion is bound to the focus number, so commit then undo
in two runs of vestrelctl works.

  --focus N   the focus number of the insertion; by default the current one
)";

// A cue is tied to the owner of the bus name, an insertion to the focus number. That is why this
// command has to stay running to keep its result, while commit and undo work across two runs.
// Ctrl-C during the hold counts as a normal end: exitStatuses gives 0 for an interrupted cue hold,
// and 130 is kept for work that was cut short.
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

// The constant reply described here is the counterpart of formatCueOff, which has one fixed
// meaning and no table of codes. Should the addon ever answer with another code, both would have
// to change.
constexpr char cueOffHelp[] = R"(Usage: vestrelctl cue-off [--json]

Takes a cue down (the CueOff method); the reply is always 0. A cue shown by
an earlier owner, an earlier run of vestrelctl included, is already gone by
the time this run owns vestrel.Vestrel, so this only exercises the method.
)";

// Tells two refusals apart that end differently. A name that is not a key is found before anything
// is pressed and exits with 2; a chord the route cannot carry is answered by the addon with code 7
// and exits with 1. With --delay the refusal may come after some chords have gone out, which is
// what the "sent" fraction of formatKey shows. At both limits, 256 chords 10000 ms apart, a run
// takes 255 pauses, or 2550 s.
constexpr char keyHelp[] =
    R"(Usage: vestrelctl key [--focus N] [--delay MS] [--json] CHORD...

Presses and releases keys in the field that has focus, in order (the Key
method): what a keystroke typer's "key" command does, e.g.
  vestrelctl key BackSpace BackSpace        vestrelctl key Tab
  vestrelctl key ctrl+a BackSpace           vestrelctl key shift+Insert
A CHORD is a key with its modifiers joined by "+". Keys are X keysym names
(Return, Tab, BackSpace, Delete, Escape, Left, Page_Up, F5, a, A, ...),
matched without regard to case, or enter, esc, backspace, del; modifiers
ctrl (control), shift, alt, super (meta, logo). A name that is not a key
refuses the whole command (exit status 2) and nothing is pressed. At most
256 chords.

  --focus N   the focus number the keys are meant for; by default the
              current one, from context. A Tab that moves the focus gives
              the next field a new number: a text meant for it needs that.
  --delay MS  one call per CHORD, MS milliseconds apart (at most 10000);
              0, the default, sends them all in one call. A refusal stops
              the rest.

Keys go to the application behind the field, not through the input method,
and may arrive after a text committed right after them: GTK and Qt put a
key back into their own event queue, while text goes in at once. Before a
commit that must follow the keys, wait until the field shows their effect.
On sway's native route (frontend wayland_v2) keys lose their modifiers on
the way, so a chord with one is refused there with code 7; bare keys go.
The keys end the field's undo ticket, and take a cue down.

Output: the focus number, the reply code with its meaning, and the chords
sent out of those asked for.
)";

// The sample line is the text form formatSignal gives a Focus signal, without the timestamp that
// stands before it. formatSignal can also write KeysShown and Committed, so the paragraph on
// signals is there to explain why a user of watch meets neither. An interrupt normally exits with
// 0 according to exitStatuses; the 130 named here is for the case where lines were still waiting
// to be written.
constexpr char watchHelp[] =
    R"(Usage: vestrelctl watch [--count N] [--seconds S] [--json]

Prints every Focus signal the addon sends, one line each, stamped with
the local time of its arrival, until interrupted (Ctrl-C), or until N
signals or S seconds, whichever comes first:

  Focus  focus=NUMBER live=yes|no: a new focus situation, or the field
         taken out of reach

The addon sends its signals to the owner of vestrel.Vestrel alone, which
watch is while it runs. Committed goes only to the owner that started the
job and KeysShown only after the owner's own Key, and a job ends when its
owner leaves, so watch, which starts none and presses no key, sees
neither: commit draws the progress of its own paced job.

  --count N    stop after N signals
  --seconds S  stop after S seconds (fractions allowed)

An interrupt ends it at once, with status 130 and the number of signals
not written when its standard output takes no more.
)";

// The delay has three ranges: 0 means all at once, 1 to 9 become 10, and 10 to 10000 are taken as
// given, so --delay 5 types at 10 ms. The upper and lower limits are those of commit's --pause.
// Unlike commit, a text longer than one job allows is split: 1500 characters at 100 ms need about
// 150 s, so at least three jobs of up to 60 s. The line about missing code points has the wording
// of typedSoFar, which drops the count for a secret field.
constexpr char typeHelp[] =
    R"(Usage: vestrelctl type [--delay MS] [TEXT...|-]
       vestrelctl type [--delay MS] --file FILE
       vestrelctl type --lines [--join SEP] [--delay MS] [--file FILE]

Types TEXT into the field that has focus, for scripts that call a
keystroke typer (xdotool type, wtype): it takes their command line, but the
text goes in through the input method, so every script and emoji arrives
as written, whatever the keyboard layout, on X11 and Wayland alike. Several
TEXT arguments are typed one after the other, with nothing between them;
"-", or no TEXT at all, stands for standard input, read to its end byte for
byte. Put "--" before a TEXT that begins with "-".

  --delay MS, -d MS  type one character (a letter with its accents, a whole
                     emoji) at a time, MS milliseconds apart: 10 to
                     10000, and 1 to 9 are rounded up to 10 (with a note
                     on standard error). 0, the default, puts the whole
                     text in at once. A text that needs more than 60 s
                     goes on in further jobs, all for the field it began
                     in.
  --file FILE        type the contents of FILE ("-": standard input)
  --lines            read standard input (or FILE) a line at a time and type
                     each line, with its newline, as soon as it arrives; for
                     as long as the input lasts vestrelctl holds
                     vestrel.Vestrel. Each line goes to the field that has
                     focus when it arrives; a line longer than 8 MiB is
                     not typed, and said so. E.g.
                       recogniser | vestrelctl type --lines --join " "
  --join SEP         with --lines: put SEP between lines in place of their
                     newlines; empty lines are skipped
  --window W, --clearmodifiers
                     accepted and ignored, so that an xdotool command line
                     works as it stands: the text always goes to the field
                     that has focus, and no key is pressed

The text goes only where it was meant: everything is typed under the focus
number of the moment it began, and a focus change stops it. Nothing is
printed on standard output. When not every code point arrived, one line on
standard error says how many did (in a password or sensitive field, no
count) and why the rest did not; with --lines each such line is told and
typing goes on with the next one.
)";

// The raw literal lets the JSON samples stand unescaped, as a client would see them. The field
// names here are those of the interface and differ from what --json prints elsewhere: a Focus
// notification has "number" where formatSignal writes "focus", and Committed has "code" where it
// writes "status". A parser written for watch --json therefore does not fit serve. In the Commit
// sample, "Hello" is five code points sent in one piece, hence "delivered" 5 and "job" 0.
constexpr char serveHelp[] = R"(Usage: vestrelctl serve

Owns vestrel.Vestrel for as long as it runs and speaks JSON-RPC 2.0 on
standard input and output, one message per line, for a companion written
in any language. Requests name the methods of vestrel.Input1: Context,
Around, Commit, UndoCheck, Undo, Cue, CueOff and Key, with "params" an
object of the interface's argument names:

  {"jsonrpc":"2.0","id":1,"method":"Commit","params":{"text":"Hello"}}
  {"jsonrpc":"2.0","id":1,"result":{"code":0,"job":0,"delivered":5}}

"number" may be left out and then means the current focus number; Commit's
"chunk" defaults to 0 and "pause_ms" to 100, Cue's "pre" and "down" to "".
In a password or sensitive field Commit's result leaves "delivered" out, as
the addon's log leaves out every length there.

A request with an "id" gets exactly one response with that id: "result",
an object of the method's out arguments by name, or "error" with a code:
-32700 a line that is not JSON, nests deeper than 64 levels or holds a
number beyond a double's range, -32600 not a valid request, -32601 an
unknown method, -32602 invalid arguments (also InvalidArgs from the addon),
-32000 any other failure on the bus; "data": {"name": ...} carries the
D-Bus error name where there is one. Batches (arrays) are answered with an
array. A request without an id is made all the same but not answered.

The addon's signals come out as notifications as they arrive:
  {"jsonrpc":"2.0","method":"Focus","params":{"number":N,"live":true}}
  {"jsonrpc":"2.0","method":"Committed",
   "params":{"job":J,"code":C,"delivered":D,"total":T}}
  {"jsonrpc":"2.0","method":"KeysShown","params":{"number":N}}
(KeysShown: after a Key, the field reported a moved cursor or a reset, the
sign that it has handled the keys.)

serve lends vestrel.Vestrel to a type or typer run meanwhile and carries
on when it is back: a request waits for the name, and a paced Commit that
the change of owner cut goes on with what had not arrived, as the same
job: the job id its result gave, Committed counts that keep growing over
the whole text, one end. It goes on only under the focus number the
Commit was made for; when that moved meanwhile, a Focus notification
tells the new one and the job ends with code 2 (3 when no field has
focus), nothing written into another field. A name another program takes is not lent:
the job ends with code 5 and the next request is refused.

At the end of its input serve waits for a paced job it started to end,
then exits 0. It exits with one line on standard error when it loses
vestrel.Vestrel, when fcitx5 leaves the bus, or when nobody reads its
standard output any more.

Ctrl-C or SIGTERM ends it at once, even while a reader takes nothing or a
batch is half made: with status 0 when nothing was lost, otherwise 130 and
a line on standard error saying how many requests of the batch were made
(the others are answered "not made"), which job ends with it and how many
messages could not be written.
)";

// Goes with runDoctor, which prints every check before it throws Failure with the refused status;
// that is the exit status 1 of the last line. A "note" does not count as a failure, so a session
// with notes alone exits with 0. For the focused field, focusedWindowPid looks up the window's
// process and processEnvironment the variables it was started with. Either may give nothing, for
// example for a process on another machine or of another user.
constexpr char doctorHelp[] = R"(Usage: vestrelctl doctor

Checks what a companion needs in this session, one line each: "ok", "note"
(worth knowing, not wrong) or "FAIL" with what is wrong and how to fix it:
  session bus    vestrelctl can connect to it
  fcitx5         org.fcitx.Fcitx5 is owned, by which program
  vestrel addon  fcitx5 offers vestrel.Input1 at /vestrel/Input
  vestrel.Vestrel  who holds the name (program and PID), if anyone
  GTK_IM_MODULE, QT_IM_MODULE, XMODIFIERS
                 what GTK, Qt and XIM applications started from here will
                 talk to; unset GTK_IM_MODULE is only a note, since GTK
                 finds fcitx5's module by itself where it is installed
  input contexts which programs have reached fcitx5, by frontend (dbus for
                 the GTK and Qt modules, xim, wayland, wayland_v2)
  Wayland        with WAYLAND_DISPLAY set: its socket, and whether fcitx5's
                 Wayland frontends are on
  focused field  the field that has focus right now, as the addon sees it
                 (checked only while nobody else holds vestrel.Vestrel);
                 when none can be reached and the window with the X input
                 focus belongs to a program started with other input-method
                 variables than doctor's own, which program and which
                 variables
It is the first thing to run when nothing arrives. Exits 0 when no check
fails, 1 otherwise.
)";

// Returns a pointer into one of the constants above, which live as long as the program. The caller
// must not free it, and it is never null.
const char *commandHelp(Command command) {
    // There is no default on purpose of the check it allows: a compiler that warns about unhandled
    // enumerators will then point out a new Command that has no case.
    switch (command) {
    // The help command has no text of its own; leaving the switch here leads to the general help
    // below.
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
    case Command::key:
        return keyHelp;
    case Command::watch:
        return watchHelp;
    case Command::type:
        return typeHelp;
    case Command::serve:
        return serveHelp;
    case Command::doctor:
        return doctorHelp;
    }
    // Also catches a value outside the enumerators, so the function returns a valid text on every
    // path.
    return programHelp;
}

} // namespace

// No command and Command::help give the same result by different ways: the first skips
// commandHelp, the second passes through it and comes back with programHelp.
std::string helpText(std::optional<Command> command) {
    // The std::string around the choice is needed, since two C strings cannot be joined with "+".
    // The constants end in a newline and exitStatuses begins with one, which makes the blank line
    // between the two parts; a text without its final newline would lose that gap.
    return std::string(command ? commandHelp(*command) : programHelp) +
           exitStatuses;
}

} // namespace vestrelctl
