// SPDX-FileCopyrightText: 2026 The vestrel developers
// SPDX-License-Identifier: LGPL-2.1-or-later
// A text field of a pretend editor, as a frontend would give it to the
// framework: it keeps its own buffer, applies commits and deletions to it
// like an application does, and reports its surrounding text when told.
#ifndef VESTREL_TEST_EDITORFIELD_H
#define VESTREL_TEST_EDITORFIELD_H

#include <fcitx-utils/event.h>
#include <fcitx/focusgroup.h>
#include <fcitx/inputcontext.h>

#include <string>
#include <utility>
#include <vector>

namespace vestrel::testing {

class EditorField : public fcitx::InputContext {
public:
    // `display` such as "x11::0" or "wayland:"; "" joins no focus group.
    EditorField(fcitx::InputContextManager &manager, const std::string &program,
                const std::string &display);
    ~EditorField() override;

    const char *frontend() const override { return frontendName; }
    // Such as "wayland_v2", for a field of a native Wayland route.
    const char *frontendName = "vestrel-editor";

    // Replaces the buffer; the cursor and anchor count code points.
    void setBuffer(const std::string &text, unsigned cursor, unsigned anchor);
    void setBuffer(const std::string &text) {
        setBuffer(text, length(text), length(text));
    }
    // Tells the framework the buffer, as an application does after a change.
    void report();

    const std::string &buffer() const { return buffer_; }
    unsigned cursor() const { return cursor_; }
    std::vector<std::string> commits;
    std::vector<std::pair<int, unsigned>> deletions;
    // Keys forwarded to the application: "Control+a", then " up" for a
    // release.
    std::vector<std::string> keys;
    // A field that fails the way a broken frontend might: every commit
    // throws.
    bool commitsThrow = false;
    // A field whose report of each commit is on its way at once: the
    // framework has it as the loop's next event of the default priority.
    bool reportsQueued = false;

protected:
    void commitStringImpl(const std::string &text) override;
    void deleteSurroundingTextImpl(int offset, unsigned int size) override;
    void forwardKeyImpl(const fcitx::ForwardKeyEvent &key) override;
    void updatePreeditImpl() override {}

private:
    static unsigned length(const std::string &text);

    fcitx::InputContextManager &manager_;
    std::unique_ptr<fcitx::EventSource> queuedReport_;
    std::unique_ptr<fcitx::FocusGroup> group_;
    std::string buffer_;
    unsigned cursor_ = 0;
    unsigned anchor_ = 0;
};

} // namespace vestrel::testing

#endif // VESTREL_TEST_EDITORFIELD_H
