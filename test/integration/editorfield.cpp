// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
#include "editorfield.h"

#include "utf8.h"

#include <fcitx/inputcontextmanager.h>
#include <fcitx/instance.h>

#include <algorithm>
#include <stdexcept>

namespace vestrel::testing {

// Plays the application's side of an input context: it holds a text with cursor and anchor, edits
// it when the framework commits or deletes, and records what came in. Edits turn the UTF-8 buffer
// into code points, change those and encode them again, so positions never count bytes. The
// framework learns the result only through report(), called by the test or, with `reportsQueued`,
// by a deferred event after a commit.
EditorField::EditorField(fcitx::InputContextManager &manager,
                         const std::string &program, const std::string &display)
    : fcitx::InputContext(manager, program), manager_(manager) {
    if (!display.empty()) {
        group_ = std::make_unique<fcitx::FocusGroup>(display, manager);
        setFocusGroup(group_.get());
    }
    created();
    setCapabilityFlags(fcitx::CapabilityFlag::SurroundingText);
}

EditorField::~EditorField() {
    // Has to run in this destructor, while the overrides of this class can still be called.
    destroy();
}

unsigned EditorField::length(const std::string &text) {
    return decodeUtf8(text).size();
}

void EditorField::setBuffer(const std::string &text, unsigned cursor,
                            unsigned anchor) {
    buffer_ = text;
    cursor_ = cursor;
    anchor_ = anchor;
}

void EditorField::report() {
    surroundingText().setText(buffer_, cursor_, anchor_);
    updateSurroundingText();
}

void EditorField::commitStringImpl(const std::string &text) {
    if (commitsThrow) {
        throw std::runtime_error("поле не приняло текст");
    }
    commits.push_back(text);
    auto points = decodeUtf8(buffer_);
    // A commit replaces the selection, whichever end the cursor is at: in "hello" with cursor 4
    // and anchor 1, "X" gives "hXo" and cursor 2.
    const unsigned from = std::min(cursor_, anchor_);
    const unsigned to = std::max(cursor_, anchor_);
    const auto inserted = decodeUtf8(text);
    points.replace(from, to - from, inserted);
    buffer_ = encodeUtf8(points, 0, points.size());
    cursor_ = anchor_ = from + inserted.size();
    if (reportsQueued) {
        // Keeping the source keeps the event alive. A second commit before it has run replaces it,
        // so both share one report.
        queuedReport_ = manager_.instance()->eventLoop().addDeferEvent(
            [this](fcitx::EventSource *) {
                report();
                return true;
            });
    }
}

void EditorField::forwardKeyImpl(const fcitx::ForwardKeyEvent &key) {
    keys.push_back(key.rawKey().toString() + (key.isRelease() ? " up" : ""));
}

void EditorField::deleteSurroundingTextImpl(int offset, unsigned int size) {
    deletions.emplace_back(offset, size);
    auto points = decodeUtf8(buffer_);
    const long start = static_cast<long>(cursor_) + offset;
    // A range that leaves the text changes nothing, though the request is already recorded.
    if (start < 0 || static_cast<size_t>(start) + size > points.size()) {
        return;
    }
    points.erase(start, size);
    buffer_ = encodeUtf8(points, 0, points.size());
    const unsigned end = start + size;
    // In "abcdef" with cursor 5, offset -3 and size 2 erase "cd" and the cursor moves to 3. A
    // cursor inside the range falls back to its start.
    if (cursor_ >= end) {
        cursor_ -= size;
    } else if (cursor_ > start) {
        cursor_ = start;
    }
    anchor_ = cursor_;
}

} // namespace vestrel::testing
